#pragma once

// Plain-words explanations of a check's findings, written by the language model that runs on
// this machine (behind a local model server). The server may be missing or have no model
// yet: then nothing is asked, and the caller shows its own words.

#include "fix/diagnosis/Finding.h"
#include "sampling/TaskGroup.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace vellicor {

class LanguageModel;
class Monitor;
class WorkPool;

class OnDeviceAI {
public:
    // The model cannot be used; what() says why, in words for the user.
    struct AIError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // What the model is told before every prompt.
    static constexpr std::string_view instructions =
        "You explain computer performance to a non-expert. In 3 short sentences, say what is "
        "most likely making this computer slow and the single best thing to do first. Use only the "
        "findings given; don't invent numbers. Plain words, no lists, no markdown.";

    // Asks `model` on `pool`, one request at a time.
    OnDeviceAI(LanguageModel& model, WorkPool& pool);
    // Waits for an explanation still being written; those not started are dropped.
    ~OnDeviceAI();

    // From what was last found out; never waits for the model.
    bool isAvailable() const;

    // Finds out again off the main thread, then calls `done` on the main thread unless
    // `context` is gone by then.
    void refreshAvailability(QObject* context, std::function<void()> done);

    // The model that writes the explanations, when known.
    std::string modelName() const;

    // Why the model cannot be used, or none when it can.
    std::optional<std::string> availabilityMessage() const;

    // The model's answer without white space and line breaks at either end. Blocks while the
    // model writes: called off the main thread. Throws AIError when the model cannot be used,
    // and passes on the model's own errors.
    std::string explain(std::string_view guidance, const std::string& prompt) const;

    // Where explanations are written: one at a time, in order, is plenty.
    TaskGroup& requests() { return requests_; }

private:
    LanguageModel& model_;
    TaskGroup requests_;
};

// The prompt for `findings` on the machine `snapshot` describes: its chip and memory, then
// one line per finding.
std::string explanationPrompt(const std::vector<Finding>& findings, const Snapshot& snapshot);

// Starts writing an explanation of `findings`, about the monitor's snapshot as it is now, and
// hands the text to `done` on the main thread; nothing when the model is unavailable or fails,
// in which case the model is not asked or its error is dropped. Main thread. The result is
// dropped when `context` is gone by then.
void explainFindings(OnDeviceAI& ai, const Monitor& monitor, std::vector<Finding> findings,
                     QObject* context, std::function<void(std::optional<std::string>)> done);

} // namespace vellicor
