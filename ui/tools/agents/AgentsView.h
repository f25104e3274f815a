#pragma once

// The coding-agents page: one card per running coding-agent session the Monitor recognised
// (newest first), each with its processes behind a disclosure and "Quit…", which after a
// confirmation ends the processes the session started, the last first, and then the agent.
// The page follows the Monitor's list; which process lists are open is the page's own state,
// kept by the agent's pid, so a list stays open across updates and starts closed on every
// visit.

#include "app/PageEnvironment.h"
#include "model/SharedSnapshot.h"
#include "ui/pages/DetailPage.h"
#include "ui/tools/KeyedRows.h"
#include "ui/tools/ListedStartTimes.h"

#include <QMessageBox>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;
class QVBoxLayout;

namespace vellicor {

class EmptyState;
class Panel;
class ProcessSignals;
class SessionCard;

class AgentsView : public DetailPage {
    Q_OBJECT
public:
    AgentsView(const PageEnvironment& env, ProcessSignals& processSignals,
               QWidget* parent = nullptr);

    // ---- the page's state ----
    // The sessions, by the agent's pid, whose process list is open. Never pruned while the
    // page lives.
    const std::set<std::int32_t>& expanded() const { return expanded_; }
    // The session the quit confirmation is about, as it was when "Quit…" was pressed.
    const std::optional<AgentSession>& confirm() const { return confirm_; }

    // ---- the page's actions ----
    void toggleExpanded(std::int32_t pid);
    // Opens the inspector for the process and brings the main window forward.
    void inspectChild(std::int32_t pid);
    // "Quit…": holds a copy of the session and asks. Ignored while a question is open.
    void askToQuit(const AgentSession& session);
    // The question's destructive answer: SIGTERM to the held session's children, from the last
    // to the first, then to the agent, each only while it is still the process that was
    // listed; then lets go of the session (also when none was held).
    void quitAgent();
    // The question went away without that answer.
    void cancelQuit();

    QString confirmTitle() const;
    QString confirmMessage() const;

    // ---- what the page shows, for its checks ----
    // Shown while there are no sessions.
    vellicor::Panel* emptyPanel() const { return emptyPanel_; }
    EmptyState* emptyState() const { return emptyState_; }
    const std::vector<SessionCard*>& cards() const { return cards_.rows(); }
    // The open quit confirmation, if any.
    QMessageBox* confirmDialog() const { return dialog_; }

    static constexpr const char* quitAction = "Quit Agent and Its Processes";

private:
    void refresh();
    void refreshRunningTimes();

    Monitor& monitor_;
    AppState& app_;
    ProcessSignals& signals_;
    ListedStartTimes starts_;
    std::string home_;

    std::set<std::int32_t> expanded_;
    std::optional<AgentSession> confirm_;
    // The processes to signal for the held session, in order, with the start time each had.
    std::vector<std::pair<std::int32_t, std::optional<Time>>> targets_;

    vellicor::Panel* emptyPanel_;
    EmptyState* emptyState_;
    QVBoxLayout* cardsColumn_;
    KeyedRows<std::int32_t, SessionCard> cards_{nullptr};
    QTimer* clock_;
    QPointer<QMessageBox> dialog_;
};

} // namespace vellicor
