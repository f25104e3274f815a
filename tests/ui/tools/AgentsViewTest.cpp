// The coding-agents page as a user meets it: the texts with figures, the empty state, the
// session cards and their process lists across updates, and quitting a session: confirmed,
// children last to first then the agent, only the processes that were listed, nothing on
// cancel.

#include "model/SharedFolder.h"
#include "support/IcuDefaults.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/tools/DevToolsRig.h"
#include "ui/tools/agents/AgentTexts.h"
#include "ui/tools/agents/ChildRow.h"
#include "ui/tools/agents/DisclosureButton.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/agents/SessionCard.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;
using namespace std::chrono;

namespace {

// Drives the coding-agents page through a rig whose monitor holds fixed lists and whose process
// signals land in a table. Sessions go in through the monitor, the tests click or call the page,
// and they then read labels, card pointers and the recorded signals. The quit tests start from a
// rig where the session, the sample and the table of running processes agree, and then change one
// of them to see which signals drop out. The rig is declared before the page in each test, because
// the page is built on the rig's environment and signals and has to be destroyed first.
std::string home() {
    return userHomeFolder().string();
}

using Sent = std::vector<std::pair<std::int32_t, int>>;

// A session of agent 100 with children 101, 102 and 103, all of them in the latest sample and
// running as sampled.
struct QuitRig : DevToolsRig {
    // Has to stay above the session: members are initialised in declaration order, and the
    // session's initialiser reads this value.
    const Time started = at(1'700'000'000);
    // The children are given only ids and commands here; their start times are put into the sample
    // by the constructor.
    AgentSession session{.pid = 100,
                         .tool = "Claude Code",
                         .started = started,
                         .children = {{.pid = 101, .command = "a"},
                                      {.pid = 102, .command = "b"},
                                      {.pid = 103, .command = "c"}}};

    QuitRig() {
        Snapshot sample = Snapshot::empty();
        // Each process gets its own start time, the id minus 100 in seconds: 100 starts at the
        // base time and 103 three seconds later. The sample and the running table get the same
        // value, so every process counts as the one that was listed until a test changes an entry.
        for (std::int32_t pid : {100, 101, 102, 103}) {
            sample.processes.push_back({.pid = pid, .started = started + seconds(pid - 100)});
            processSignals.running[pid] = started + seconds(pid - 100);
        }
        monitor().setSnapshot(sample);
        monitor().setAgents({session});
    }
};

// Finds the button by its text, as a user would. The result is null when no button has that text,
// so callers assert on it before clicking.
QPushButton* quitButtonOf(QMessageBox* box) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == AgentsView::quitAction) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

} // namespace

// ---- texts ----

TEST(AgentTexts, LoadTextsTakeOneDecimalBelowTen) {
    // Ten itself is the first value without a decimal. Sizes count in steps of 1024: 1536 MB
    // divided by 1024 is the 1.5 GB of the second case. A load that is not a number still has to
    // give a text.
    const std::tuple<double, std::uint64_t, const char*> cases[] = {
        {9.5, 512ull << 20, "9.5% CPU \u00b7 512 MB"},
        {10, 1536ull << 20, "10% CPU \u00b7 1.5 GB"},
        {250, 800, "250% CPU \u00b7 800 B"},
        {NAN, 0, "nan% CPU \u00b7 0 B"},
    };
    for (const auto& [cpu, memory, text] : cases)
        EXPECT_EQ(loadText(cpu, memory), QString::fromUtf8(text)) << cpu;
}

// Only a count of exactly one takes the singular word; zero is plural. With no session held, the
// texts fall back to "this agent" and a count of zero, so they can be asked for at any time.
TEST(AgentTexts, CountsProcessesAndAsksAboutTheHeldSession) {
    EXPECT_EQ(processCountText(1), "1 process started");
    EXPECT_EQ(processCountText(2), "2 processes started");
    EXPECT_EQ(processCountText(0), "0 processes started");

    AgentSession session{.pid = 5, .tool = "Codex", .children = {{.pid = 6}}};
    EXPECT_EQ(quitTitle(session), "Quit Codex?");
    EXPECT_EQ(quitMessage(session), "Ends the session and the 1 process it started. Unsaved "
                                    "work in that session is lost.");
    EXPECT_EQ(quitTitle(std::nullopt), "Quit this agent?");
    EXPECT_EQ(quitMessage(std::nullopt), "Ends the session and the 0 processes it started. "
                                         "Unsaved work in that session is lost.");
}

TEST(AgentTexts, RunningTimeShowsTheTwoLargestUnitsAndWhenItNextChanges) {
    IcuDefaults keep;
    UErrorCode status = U_ZERO_ERROR;
    // The expected texts are English and ICU's default locale holds for the whole process, so it
    // is set before the first text is made.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    const Time start = at(1'700'000'000);
    // The third value is the time until the text may change. At 400 ms the next second is 600 ms
    // away. At 83 minutes and 1.5 seconds the smallest unit shown is the minute, so 60 - 1.5
    // leaves 58.5 seconds. 76 hours are 3 days and 4 hours; the 59 minutes are dropped, and one
    // minute later the hour turns.
    const std::tuple<milliseconds, const char*, milliseconds> cases[] = {
        {milliseconds(-5000), "0 seconds", milliseconds(1000)}, // a start in the future
        {milliseconds(400), "0 seconds", milliseconds(600)},
        {seconds(42), "42 seconds", milliseconds(1000)},
        {minutes(5) + seconds(12), "5 minutes, 12 seconds", milliseconds(1000)},
        {minutes(83) + milliseconds(1500), "1 hour, 23 minutes", milliseconds(58'500)},
        {hours(2), "2 hours", minutes(1)},
        {hours(76) + minutes(59), "3 days, 4 hours", minutes(1)},
    };
    for (const auto& [elapsed, text, next] : cases) {
        EXPECT_EQ(runningTimeText(start, start + elapsed), text) << elapsed.count();
        EXPECT_EQ(untilRunningTimeChanges(start, start + elapsed), next) << elapsed.count();
    }
}

// ---- the page ----

TEST(AgentsPage, ShowsOnlyTheEmptyStateWithoutSessions) {
    DevToolsRig tools;
    auto page = shownPage(tools.agents());
    EXPECT_TRUE(showing(page->emptyPanel()));
    EXPECT_EQ(page->emptyState()->title()->text(), "No coding agents running");
    EXPECT_EQ(page->emptyState()->description()->text(),
              "Vellicor spots Claude Code, Codex, Cursor Agent, Gemini CLI, Aider, OpenCode and "
              "others when they run in a terminal.");
    EXPECT_TRUE(page->cards().empty());
}

TEST(AgentsPage, ShowsACardPerSessionNewestFirst) {
    DevToolsRig tools;
    // The real clock is used because the page measures the running time against the present. The
    // check on that text below takes only its beginning, since the minutes may move on while the
    // test runs.
    const Time now = vellicor::now();
    auto sessions = sampleAgents(home(), now);
    // Added at the end because the list is handed over in the order the cards are expected in:
    // 7001, 6900, 6800. Codex began 42 seconds ago and Claude Code 83 minutes ago, yet Claude Code
    // comes first, so the start time does not decide the order.
    sessions.push_back({.pid = 6800,
                        .tool = "Aider",
                        .directory = home(),
                        .cpu = 3,
                        .children = {{.pid = 6801, .command = "git status"}}});
    tools.monitor().setAgents(sessions);
    auto page = shownPage(tools.agents());

    EXPECT_FALSE(showing(page->emptyPanel()));
    const auto& cards = page->cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->tool()->text(), "Claude Code");
    EXPECT_EQ(cards[0]->folder()->text(), "~/Work/Shop");
    EXPECT_EQ(cards[0]->load()->text(), "12% CPU \u00b7 612 MB");
    EXPECT_TRUE(cards[0]->running()->text().startsWith("running 1 hour"));
    EXPECT_EQ(cards[0]->disclosure()->text(), "3 processes started");
    EXPECT_EQ(cards[0]->disclosure()->symbol(), "chevron.right");
    // A closed card has no child rows at all, so tests have to open it before they index into
    // them.
    EXPECT_TRUE(cards[0]->childRows().empty());

    // No folder, no children.
    EXPECT_EQ(cards[1]->folder()->text(), "Unknown folder");
    EXPECT_FALSE(showing(cards[1]->disclosure()));
    // No start time: no running time; one child takes the singular word.
    EXPECT_EQ(cards[2]->folder()->text(), "~");
    EXPECT_FALSE(showing(cards[2]->running()));
    EXPECT_EQ(cards[2]->disclosure()->text(), "1 process started");
}

TEST(AgentsPage, AnOpenProcessListStaysOpenAcrossUpdates) {
    DevToolsRig tools;
    auto sessions = sampleAgents(home(), vellicor::now());
    tools.monitor().setAgents(sessions);
    auto page = shownPage(tools.agents());
    // The pointer is kept to compare identity after the update, which a fresh lookup by position
    // could not show.
    SessionCard* card = page->cards().at(0);

    card->disclosure()->click();
    // The open state is held by the page under the agent's process id, not by position, so it can
    // outlast a change in the list.
    EXPECT_TRUE(page->expanded().contains(7001));
    EXPECT_EQ(card->disclosure()->symbol(), "chevron.down");
    ASSERT_EQ(card->childRows().size(), 3u);
    const ChildRow* first = card->childRows()[0];
    EXPECT_EQ(first->command()->text(), "node vite --port 5173");
    EXPECT_EQ(first->cpu()->text(), "9.5%");
    EXPECT_EQ(first->memory()->text(), "220 MB");
    EXPECT_EQ(card->childRows()[2]->cpu()->text(), "250%");
    EXPECT_EQ(first->cpu()->width(), ChildRow::cpuWidth);
    EXPECT_EQ(first->memory()->width(), ChildRow::memoryWidth);

    // A new list: the same card and rows, updated; a new session comes in on top.
    sessions[0].children[0].cpu = 42;
    // Drops 7031, the last child, so the third row has to go while the first two stay.
    sessions[0].children.pop_back();
    // The new session pushes the open card from position 0 to 1. A page that matched cards by
    // position would now show the wrong session in it.
    sessions.insert(sessions.begin(), AgentSession{.pid = 7500, .tool = "Gemini CLI"});
    tools.monitor().setAgents(sessions);
    // Lets queued work run before the cards are read again.
    QApplication::processEvents();
    ASSERT_EQ(page->cards().size(), 3u);
    EXPECT_EQ(page->cards()[1], card);
    ASSERT_EQ(card->childRows().size(), 2u);
    EXPECT_EQ(card->childRows()[0], first);
    EXPECT_EQ(first->cpu()->text(), "42%");

    // Closing takes the rows away, so the row pointer kept above must not be used after this
    // click.
    card->disclosure()->click();
    EXPECT_FALSE(page->expanded().contains(7001));
    EXPECT_TRUE(card->childRows().empty());
}

TEST(AgentsPage, InspectingAChildOpensTheInspectorForIt) {
    DevToolsRig tools;
    tools.monitor().setAgents(sampleAgents(home(), vellicor::now()));
    int broughtForward = 0;
    tools.rig.app.setOpenMainWindow([&] { ++broughtForward; });
    auto page = shownPage(tools.agents());
    // Opens the card first; without this the child rows are empty and the lookup of row 1 below
    // would throw. Row 1 is process 7022.
    page->toggleExpanded(7001);
    page->cards().at(0)->childRows().at(1)->inspectButton()->click();
    EXPECT_EQ(tools.rig.app.inspecting(), 7022);
    EXPECT_EQ(broughtForward, 1);
}

TEST(AgentsPage, QuitEndsTheChildrenLastToFirstThenTheAgent) {
    QuitRig tools;
    auto page = shownPage(tools.agents());
    // The click returns while the question is still open, which lets the test look at the dialog
    // and answer it from the same function.
    page->cards().at(0)->quitButton()->click();

    QMessageBox* box = page->confirmDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Quit Claude Code?");
    EXPECT_EQ(box->informativeText(), "Ends the session and the 3 processes it started. Unsaved "
                                      "work in that session is lost.");
    // Message boxes guess the format by default, so a tool name with markup characters could be
    // read as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    ASSERT_NE(quitButtonOf(box), nullptr);
    EXPECT_TRUE(tools.processSignals.sent.empty()); // nothing before the answer

    quitButtonOf(box)->click();
    // The comparison covers order as well as content: 103 down to 101, then the agent.
    EXPECT_EQ(tools.processSignals.sent,
              (Sent{{103, SIGTERM}, {102, SIGTERM}, {101, SIGTERM}, {100, SIGTERM}}));
    EXPECT_FALSE(page->confirm().has_value());
    // The dialog goes away later, from the event loop, so the test spins instead of checking at
    // once. The kept box pointer is not used after the answer.
    EXPECT_TRUE(spinUntil([&] { return page->confirmDialog() == nullptr; }));
}

TEST(AgentsPage, QuitSignalsTheListAsItWasWhenAskedAndOnlyProcessesStillListed) {
    QuitRig tools;
    auto page = shownPage(tools.agents());
    page->cards().at(0)->quitButton()->click();
    ASSERT_TRUE(page->confirm().has_value());

    // While the question is open, the session starts another process, and one of its children
    // ends and its id goes to a stranger.
    auto session = tools.session;
    session.children.push_back({.pid = 104, .command = "d"});
    tools.monitor().setAgents({session});
    Snapshot sample = tools.monitor().snapshot();
    sample.processes.push_back({.pid = 104, .started = tools.started});
    tools.monitor().setSnapshot(sample);
    // Process 104 is in the new list, the sample and the table with one start time, so only its
    // absence from the held copy can keep it from being signalled.
    tools.processSignals.running[104] = tools.started;
    // The sample still says 102 started two seconds after the base time, while the table now says
    // one hour after. The id matches but the start time does not, so 102 is passed over and the
    // rest go on.
    tools.processSignals.running[102] = tools.started + hours(1);
    EXPECT_EQ(page->confirm()->children.size(), 3u); // the copy does not follow the list
    EXPECT_EQ(page->confirmMessage(), "Ends the session and the 3 processes it started. Unsaved "
                                      "work in that session is lost.");

    // Answers through the page itself and not through the dialog's button.
    page->quitAgent();
    EXPECT_EQ(tools.processSignals.sent, (Sent{{103, SIGTERM}, {101, SIGTERM}, {100, SIGTERM}}));
}

TEST(AgentsPage, CancelSendsNothingAndLetsGoOfTheSession) {
    QuitRig tools;
    auto page = shownPage(tools.agents());
    page->cards().at(0)->quitButton()->click();
    QMessageBox* box = page->confirmDialog();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(tools.processSignals.sent.empty());
    EXPECT_FALSE(page->confirm().has_value());
    EXPECT_EQ(page->confirmTitle(), "Quit this agent?");

    // Asked again and closed with Escape: the same.
    page->cards().at(0)->quitButton()->click();
    ASSERT_NE(page->confirmDialog(), nullptr);
    // A message box takes Escape as its Cancel button. The wait below allows for the answer
    // arriving through the event loop.
    QTest::keyClick(page->confirmDialog(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !page->confirm().has_value(); }));
    EXPECT_TRUE(tools.processSignals.sent.empty());
}

TEST(AgentsPage, QuittingASessionWithoutChildrenSignalsTheAgentAlone) {
    QuitRig tools;
    // Only the session loses its children; 101 to 103 stay in the sample and the table, so a quit
    // that went by those would send too much.
    tools.session.children.clear();
    tools.monitor().setAgents({tools.session});
    auto page = shownPage(tools.agents());
    page->askToQuit(tools.session);
    EXPECT_EQ(page->confirmMessage(), "Ends the session and the 0 processes it started. Unsaved "
                                      "work in that session is lost.");
    page->quitAgent();
    EXPECT_EQ(tools.processSignals.sent, (Sent{{100, SIGTERM}}));
    // With nothing held, a quit sends nothing.
    tools.processSignals.sent.clear();
    // The first quit let go of the session, so a second one finds nothing to signal.
    page->quitAgent();
    EXPECT_TRUE(tools.processSignals.sent.empty());
}

TEST(AgentsPage, NeverSignalsTheAppItself) {
    QuitRig tools;
    // The app poses as one of the session's children. Its id is skipped, and the children around
    // it and the agent still get their signal.
    tools.processSignals.self = 102;
    auto page = shownPage(tools.agents());
    page->askToQuit(tools.session);
    page->quitAgent();
    EXPECT_EQ(tools.processSignals.sent, (Sent{{103, SIGTERM}, {101, SIGTERM}, {100, SIGTERM}}));
}
