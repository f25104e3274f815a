#pragma once

// The card of one coding-agent session: the agent's name and folder, the processor and memory
// use of the agent and everything it started, how long it has been running, "Quit…", and the
// list of its processes behind a disclosure. The card is reused for the same session when the
// Monitor publishes the list again, so an open process list stays open.

#include "model/SharedSnapshot.h"
#include "model/Time.h"
#include "ui/kit/Panel.h"
#include "ui/tools/KeyedRows.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QVBoxLayout;

namespace vellicor {

class ChildRow;
class DisclosureButton;
class KitLabel;
class MiddleElidedLabel;

class SessionCard : public Panel {
    Q_OBJECT
public:
    // What the card's buttons do; each is handed what the card shows at the moment of the
    // click.
    struct Actions {
        std::function<void(const AgentSession&)> quit;
        std::function<void(std::int32_t agent)> toggle;
        std::function<void(std::int32_t child)> inspect;
    };

    SessionCard(Actions actions, QWidget* parent = nullptr);

    // `home` is written as "~" at the start of the folder; `now` dates the running time.
    void setSession(const AgentSession& session, bool expanded, const std::string& home, Time now);
    const AgentSession& session() const { return session_; }
    // Brings the running time up to `now`; returns how long until it reads differently (none
    // without a start time).
    std::optional<std::chrono::milliseconds> setNow(Time now);

    KitLabel* tool() const { return tool_; }
    MiddleElidedLabel* folder() const { return folder_; }
    KitLabel* load() const { return load_; }
    // Hidden for a session without a start time.
    KitLabel* running() const { return running_; }
    QPushButton* quitButton() const { return quit_; }
    // Hidden for a session without children.
    DisclosureButton* disclosure() const { return disclosure_; }
    // Empty while the list is closed.
    const std::vector<ChildRow*>& childRows() const { return children_.rows(); }

    static constexpr double badgeSize = 30;
    static constexpr int lineSpacing = 10;

private:
    Actions actions_;
    AgentSession session_;
    KitLabel* tool_;
    MiddleElidedLabel* folder_;
    KitLabel* load_;
    KitLabel* running_;
    QPushButton* quit_;
    DisclosureButton* disclosure_;
    QWidget* childList_;
    QVBoxLayout* childColumn_;
    KeyedRows<std::int32_t, ChildRow> children_{nullptr};
};

} // namespace vellicor
