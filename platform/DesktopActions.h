#pragma once

// Actions the app offers to desktop automation (scripts, launchers, keyboard tools): each has a
// name, a title a person reads, and either answers with a value and a sentence to show or say
// (the dialog) or only does something. The app publishes them once; they are then callable
// for as long as it runs.

#include <functional>
#include <string>
#include <vector>

namespace vellicor {

struct ActionAnswer {
    std::string value;
    std::string dialog;
    friend bool operator==(const ActionAnswer&, const ActionAnswer&) = default;
};

struct DesktopAction {
    std::string name;  // the method name: "GetVitals"
    std::string title; // "Get Computer Vitals"
    // Runs on the main thread; an action without answer (one that only does something) leaves
    // `answer` empty and sets `perform`.
    std::function<ActionAnswer()> answer;
    std::function<void()> perform;
};

class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    // Publishes `actions`, replacing any published before. False when they cannot be reached
    // (no session bus).
    virtual bool publish(std::vector<DesktopAction> actions) = 0;
};

} // namespace vellicor
