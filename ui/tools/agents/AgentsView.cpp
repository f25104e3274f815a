/*
 * Shows one card per running agent session and ends a session once the user confirms. On
 * agentsChanged, refresh records start times for sessions and children, arranges the cards by pid
 * and fills them, then refreshRunningTimes updates the times and arms one timer for the nearest
 * change. askToQuit freezes the session in confirm_ and its processes in targets_, quitAgent
 * signals those, and cancelQuit clears both however the question ends. starts_ also follows every
 * snapshot, so a process too new for the first sample can get its start time later.
 */
#include "ui/tools/agents/AgentsView.h"

#include "app/AppState.h"
#include "model/SharedFolder.h"
#include "platform/ProcessSignals.h"
#include "sampling/Monitor.h"
#include "ui/kit/Panel.h"
#include "ui/tools/agents/AgentTexts.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/agents/SessionCard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <csignal>

namespace vellicor {

AgentsView::AgentsView(const PageEnvironment& env, ProcessSignals& processSignals, QWidget* parent)
    : DetailPage(env.app, nullptr, parent), monitor_(env.monitor), app_(env.app),
      signals_(processSignals), home_(userHomeFolder().string()) {
    auto* body = new QWidget;
    cardsColumn_ = new QVBoxLayout(body);
    cardsColumn_->setContentsMargins(0, 0, 0, 0);
    cardsColumn_->setSpacing(DetailPage::spacing);

    emptyPanel_ = new vellicor::Panel(body);
    emptyState_ = new EmptyState(
        QStringLiteral("No coding agents running"), QStringLiteral("sparkles"),
        QStringLiteral("Vellicor spots Claude Code, Codex, Cursor Agent, Gemini CLI, Aider, "
                       "OpenCode and others when they run in a terminal."),
        emptyPanel_);
    emptyPanel_->addContent(emptyState_);
    cardsColumn_->addWidget(emptyPanel_);
    // Place 0 belongs to the empty panel, so the cards begin at 1.
    cards_ = KeyedRows<std::int32_t, SessionCard>(cardsColumn_, 1);
    setContent(body);

    // One timer keeps every running time current, firing only when one of them changes.
    clock_ = new QTimer(this);
    clock_->setSingleShot(true);
    connect(clock_, &QTimer::timeout, this, &AgentsView::refreshRunningTimes);

    connect(&monitor_, &Monitor::agentsChanged, this, &AgentsView::refresh);
    connect(&monitor_, &Monitor::snapshotChanged, this,
            [this] { starts_.fill(monitor_.snapshot().processes); });
    // Needs clock_, which refresh reaches through refreshRunningTimes, so it comes after the timer
    // is made.
    refresh();
}

void AgentsView::refresh() {
    const auto& sessions = monitor_.agents();
    // pids holds the sessions alone, one per card; listed adds their children, whose start times
    // are needed when quitting.
    std::vector<std::int32_t> pids, listed;
    for (const auto& session : sessions) {
        pids.push_back(session.pid);
        listed.push_back(session.pid);
        for (const auto& child : session.children)
            listed.push_back(child.pid);
    }
    starts_.setListed(listed, monitor_.snapshot().processes);

    emptyPanel_->setVisible(sessions.empty());
    const Time now = vellicor::now();
    const auto& cards = cards_.arrange(pids, [this](std::size_t) {
        return new SessionCard(SessionCard::Actions{
                                   .quit = [this](const AgentSession& s) { askToQuit(s); },
                                   .toggle = [this](std::int32_t pid) { toggleExpanded(pid); },
                                   .inspect = [this](std::int32_t pid) { inspectChild(pid); },
                               },
                               content());
    });
    // arrange returns the cards in the order of pids, so cards[i] and sessions[i] belong together.
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i]->setSession(sessions[i], expanded_.contains(sessions[i].pid), home_, now);
    refreshRunningTimes();
}

void AgentsView::refreshRunningTimes() {
    const Time now = vellicor::now();
    std::optional<std::chrono::milliseconds> next;
    // The shortest wait wins: with cards at 400 and 30,000 ms the timer starts at 401, the extra
    // millisecond carrying it past the change.
    for (auto* card : cards_.rows())
        if (auto wait = card->setNow(now)) next = next ? std::min(*next, *wait) : *wait;
    // Nothing ticks when no card shows a running time.
    if (next)
        clock_->start(int(next->count()) + 1);
    else
        clock_->stop();
}

void AgentsView::toggleExpanded(std::int32_t pid) {
    // erase returns 0 when the pid was not in the set, which means the card was collapsed and now
    // opens.
    if (!expanded_.erase(pid)) expanded_.insert(pid);
    for (std::size_t i = 0; i < cards_.rows().size(); ++i) {
        SessionCard* card = cards_.rows()[i];
        if (card->session().pid == pid)
            card->setSession(card->session(), expanded_.contains(pid), home_, vellicor::now());
    }
}

void AgentsView::inspectChild(std::int32_t pid) {
    app_.setInspecting(pid); // no change signalled when it already holds this pid
    app_.bringMainWindowToFront();
}

QString AgentsView::confirmTitle() const {
    return quitTitle(confirm_);
}

QString AgentsView::confirmMessage() const {
    return quitMessage(confirm_);
}

void AgentsView::askToQuit(const AgentSession& session) {
    // One question at a time: a second request while one is open is ignored.
    if (confirm_) return;
    confirm_ = session;
    // The processes as they are now, each with the start time it was listed with: the question
    // may stay open while the list moves on.
    targets_.clear();
    // Children go in from last to first and the session after them; quitAgent signals in this
    // order.
    for (auto it = session.children.rbegin(); it != session.children.rend(); ++it)
        targets_.emplace_back(it->pid, starts_.started(it->pid));
    targets_.emplace_back(session.pid,
                          session.started ? session.started : starts_.started(session.pid));

    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    // The agent's name is shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(confirmTitle());
    box->setText(confirmTitle());
    box->setInformativeText(confirmMessage());
    QPushButton* quit =
        box->addButton(QString::fromLatin1(quitAction), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::buttonClicked, this, [this, quit](QAbstractButton* clicked) {
        if (clicked == quit)
            quitAgent();
        else
            cancelQuit();
    });
    // Closed any other way (Escape, the window's close button): no answer.
    connect(box, &QMessageBox::finished, this, [this] { cancelQuit(); });
    dialog_ = box;
    // open() returns at once, so the answer comes through the signals above, and confirm_ and
    // targets_ must last until then.
    box->open();
}

void AgentsView::quitAgent() {
    // Sends to the processes frozen by askToQuit, not to the current list, and must run before
    // cancelQuit empties them.
    if (confirm_)
        for (const auto& [pid, started] : targets_)
            signals_.send(pid, started, SIGTERM);
    cancelQuit();
}

void AgentsView::cancelQuit() {
    confirm_.reset();
    targets_.clear();
    // The question goes with the session it was about.
    if (QMessageBox* box = dialog_.data()) {
        // Cleared before close(), because closing emits finished, which calls cancelQuit again;
        // that second pass then finds no box to close.
        dialog_.clear();
        box->close();
    }
}

} // namespace vellicor
