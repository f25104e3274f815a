// The process inspector as a user meets it: the report it saves, byte for byte; the sheet
// while loading, loaded and for a process that has gone; its sections' texts; the open-file
// list; the guarded Quit and Force Quit; the save dialog's proposal; the sheet in the main
// window's slot. The live cases inspect real processes of this machine.

#include "app/AppState.h"
#include "fakes/FakeProcessSignals.h"
#include "model/ReadFile.h"
#include "platform/FileRevealer.h"
#include "sampling/WorkPool.h"
#include "support/PageRig.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/ContentView.h"
#include "ui/tools/agents/DisclosureButton.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/inspector/InspectorView.h"
#include "ui/tools/inspector/OpenFilesList.h"
#include "ui/tools/inspector/ProcessReport.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;
using namespace vellicor::test;
namespace fs = std::filesystem;

namespace {

// Sizes in these tests are binary: 3 * GiB / 2 bytes must read "1.5 GB" in the report and on the
// sheet, so a GB there is 2^30 bytes.
constexpr std::uint64_t GiB = 1ull << 30;

// A process with the general facts filled in but the signature fields left unset, so the report
// shows empty cells for them and the sheet leaves the section out. Tests copy it and change single
// fields; the expected texts below repeat its values, so a change here must be made there too.
ProcessDetails sampleDetails() {
    ProcessDetails d;
    d.pid = 4242;
    d.name = "node";
    d.path = "/usr/bin/node";
    d.ppid = 1;
    d.parentName = "systemd";
    d.user = "ada";
    d.arguments = {"node", "server.js", "--title=\"a, b\"", "line\nfeed"};
    d.directory = "/home/ada/shop";
    d.started = timeFromSecondsSince1970(1740821400); // 2025-03-01T09:30:00Z
    d.cpuTime = 12.5;
    // The multiplication comes first, so the integer division loses nothing: exactly 1.5 GiB.
    // Against the peak of 2 GiB this gives the usage bar its expected fraction of 0.75.
    d.memory = 3 * GiB / 2;
    d.peakMemory = 2 * GiB;
    d.threads = 11;
    d.openFiles = {"/home/ada/shop/server.js", "/usr/lib/libnode.so"};
    d.ports = {"*:3000", "127.0.0.1:9229"};
    return d;
}

// A file that cannot be read gives an empty text, the same as an empty file, so a missing report
// shows up as a failed comparison and not as a crash.
std::string readAll(const fs::path& file) {
    std::string text;
    if (auto bytes = readFile(file)) text = *bytes;
    return text;
}

// The (label, value) pairs of the sheet's rows, top to bottom.
std::vector<std::pair<QString, QString>> rowsOf(QWidget* body) {
    std::vector<std::pair<QString, QString>> rows;
    // findChildren searches the whole object tree below the body in child order, so the result
    // follows the order in which the rows were added. Hidden rows are included as well.
    for (InfoRow* row : body->findChildren<InfoRow*>())
        rows.emplace_back(row->labelView()->text(), row->valueView()->text());
    return rows;
}

// Tells a row that is absent (nullopt) from one that is there with a placeholder such as "—". With
// equal labels the first row wins.
std::optional<QString> valueOf(QWidget* body, const QString& label) {
    for (const auto& [l, v] : rowsOf(body))
        if (l == label) return v;
    return std::nullopt;
}

QStringList badgeTexts(const InspectorView& view) {
    QStringList texts;
    // Labels and pills are gathered in one pass so that their order among the badges is kept. A
    // pill is read by its accessible name, a label by its text.
    for (QWidget* w : view.badges()->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<KitLabel*>(w)) texts << label->text();
        if (auto* pill = qobject_cast<Pill*>(w)) texts << pill->accessibleName();
    }
    return texts;
}

// A read that waits until the test lets it go, as a slow lsof run would.
struct HeldRead {
    // Held through a shared_ptr because the read function runs on a pool thread and may still be
    // using it after the HeldRead, or the view that asked, is gone.
    struct State {
        std::promise<void> go;
        // Built from the promise, so it must stay declared after it: members are initialised in
        // order of declaration. It is shared so that more than one read could wait at the same
        // gate.
        std::shared_future<void> gate = go.get_future().share();
        std::optional<ProcessDetails> result;
        // Counted on the pool's thread and read by the test's thread, hence atomic. The released
        // flag below needs no such care, as the read function never touches it.
        std::atomic<int> calls{0};
        bool released = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    // The result is stored before a read function can be handed out, and is not changed
    // afterwards, so the worker reads it without a lock.
    explicit HeldRead(std::optional<ProcessDetails> result) { state->result = std::move(result); }
    // Opens the gate even when a failed ASSERT leaves the test early. A HeldRead is declared after
    // its SheetRig and so destroyed before it; without this release the rig's wait for the pool
    // would never end.
    ~HeldRead() { release(); }
    void release() {
        // A promise can be fulfilled once; a second set_value would throw. The tests release by
        // hand and the destructor then releases again, so the repeat has to do nothing.
        if (state->released) return;
        state->released = true;
        state->go.set_value();
    }
    std::function<std::optional<ProcessDetails>(std::int32_t)> read() const {
        // Captures the shared state and not the HeldRead itself. The count goes up before the
        // wait, so a read that is still blocked is already counted.
        return [s = state](std::int32_t) {
            ++s->calls;
            s->gate.wait();
            return s->result;
        };
    }
};

// Notes the paths it is asked for instead of opening a file manager, so a test can compare the
// exact list.
class RecordingRevealer final : public FileRevealer {
public:
    std::vector<fs::path> revealed;
    void reveal(const fs::path& path) override { revealed.push_back(path); }
};

// Owns what an InspectorView borrows. The services hold pointers to these members and lambdas that
// capture the rig, so a rig must be declared before the view it serves and must stay where it is
// until that view is gone.
struct SheetRig {
    WorkPool pool{2};
    AppState app;
    FakeProcessSignals signaller;
    RecordingRevealer revealer;
    QStringList proposed;
    std::optional<QString> choice;
    QStringList failures;

    // The general form: the caller supplies the read, while signals, revealing, the save dialog
    // and failure messages all end up in the rig's own fields. A failure is kept as "title|text"
    // so that one string comparison covers both.
    InspectorView::Services
    services(std::function<std::optional<ProcessDetails>(std::int32_t)> read) {
        return {.read = std::move(read),
                .processSignals = &signaller,
                .revealer = &revealer,
                .chooseReportFile =
                    [this](QWidget*, const QString& name) {
                        proposed << name;
                        return choice;
                    },
                .showFailure = [this](QWidget*, const QString& title,
                                      const QString& text) { failures << title + "|" + text; },
                .pool = &pool};
    }
    // For reads that answer at once. The lambda keeps its own copy of the details and ignores the
    // pid it is asked for, so a test that wants matching numbers sets d.pid itself.
    InspectorView::Services services(std::optional<ProcessDetails> details) {
        return services([details](std::int32_t) { return details; });
    }
    std::unique_ptr<InspectorView> open(std::int32_t pid, InspectorView::Services s) {
        auto view = std::make_unique<InspectorView>(pid, app, std::move(s));
        // Lets show() lay out and activate the widgets without a window appearing on the screen.
        // This has to be set before show().
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        return view;
    }
    // Lets running reads finish while the members they may use still exist; the destructor body
    // runs before any member is destroyed.
    ~SheetRig() { pool.wait(); }
};

} // namespace

// ---- the report ----

TEST(ProcessReport, WritesEveryFactQuotedWithLineFeedEndings) {
    // The opposite of the sample: unknown path, times and sizes must give empty quoted cells and
    // not zeros, while the three yes/no facts are known here and are written out. The signing ID
    // has quotes to be doubled.
    ProcessDetails sparse;
    sparse.pid = 7;
    sparse.name = "kworker/0:1";
    // There is a parent pid but no parent name, so the cell is expected as "2 " with its trailing
    // blank: the number, a blank, then an empty name.
    sparse.ppid = 2;
    sparse.user = "root";
    sparse.threads = 1;
    sparse.signingID = "com.example.\"tool\"";
    sparse.authority = "Ad-hoc signature";
    sparse.signatureValid = false;
    sparse.hardenedRuntime = true;
    sparse.sandboxed = false;

    // Whole files are compared, so the order of the fields, the fixed two decimals (12.5 becomes
    // 12.50) and the UTC time are all pinned. Quotes inside a cell are doubled and a line feed
    // inside an argument stays as it is within the quoted cell. Open files appear as a count, not
    // as a list.
    const std::pair<ProcessDetails, std::string> cases[] = {
        {sampleDetails(), "Field,Value\n"
                          "\"PID\",\"4242\"\n"
                          "\"Name\",\"node\"\n"
                          "\"Path\",\"/usr/bin/node\"\n"
                          "\"Parent\",\"1 systemd\"\n"
                          "\"User\",\"ada\"\n"
                          "\"Command line\",\"node server.js --title=\"\"a, b\"\" line\nfeed\"\n"
                          "\"Working directory\",\"/home/ada/shop\"\n"
                          "\"Started\",\"2025-03-01T09:30:00Z\"\n"
                          "\"CPU time (s)\",\"12.50\"\n"
                          "\"Memory\",\"1.5 GB\"\n"
                          "\"Peak memory\",\"2.0 GB\"\n"
                          "\"Threads\",\"11\"\n"
                          "\"Signing ID\",\"\"\n"
                          "\"Team ID\",\"\"\n"
                          "\"Signed by\",\"\"\n"
                          "\"Signature valid\",\"\"\n"
                          "\"Hardened runtime\",\"\"\n"
                          "\"Sandboxed\",\"\"\n"
                          "\"Listening ports\",\"*:3000 127.0.0.1:9229\"\n"
                          "\"Open files\",\"2\"\n"},
        {sparse, "Field,Value\n"
                 "\"PID\",\"7\"\n"
                 "\"Name\",\"kworker/0:1\"\n"
                 "\"Path\",\"\"\n"
                 "\"Parent\",\"2 \"\n"
                 "\"User\",\"root\"\n"
                 "\"Command line\",\"\"\n"
                 "\"Working directory\",\"\"\n"
                 "\"Started\",\"\"\n"
                 "\"CPU time (s)\",\"\"\n"
                 "\"Memory\",\"\"\n"
                 "\"Peak memory\",\"\"\n"
                 "\"Threads\",\"1\"\n"
                 "\"Signing ID\",\"com.example.\"\"tool\"\"\"\n"
                 "\"Team ID\",\"\"\n"
                 "\"Signed by\",\"Ad-hoc signature\"\n"
                 "\"Signature valid\",\"no\"\n"
                 "\"Hardened runtime\",\"yes\"\n"
                 "\"Sandboxed\",\"no\"\n"
                 "\"Listening ports\",\"\"\n"
                 "\"Open files\",\"0\"\n"},
    };
    for (const auto& [details, expected] : cases)
        EXPECT_EQ(processReportCSV(details), expected) << details.name;
}

// A cell that begins with =, +, -, @ or a tab gets an apostrophe in front. What counts is the
// start of the whole cell, not of each argument: {"-2+3", "-x"} becomes '-2+3 -x with one
// apostrophe, and {"sleep", "=1"} stays sleep =1.
TEST(ProcessReport, CellsThatASpreadsheetWouldRunAsFormulasStayText) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"=HYPERLINK(\"http://x.test\",\"open\")"},
         "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"open\"\")\""},
        {{"+1+1"}, "\"'+1+1\""},
        {{"-2+3", "-x"}, "\"'-2+3 -x\""},
        {{"@SUM(A1)"}, "\"'@SUM(A1)\""},
        {{"\t=1"}, "\"'\t=1\""},
        {{"sleep", "=1"}, "\"sleep =1\""},
    };
    for (const auto& [arguments, cell] : cases) {
        ProcessDetails d = sampleDetails();
        d.arguments = arguments;
        // The name is chosen by whoever starts the process too, so it must pass through the same
        // guard as the command line. Its single quotes need no doubling.
        d.name = "=cmd|' /C calc'!A0";
        const std::string csv = processReportCSV(d);
        EXPECT_NE(csv.find("\"Command line\"," + cell + "\n"), std::string::npos) << csv;
        EXPECT_NE(csv.find("\"Name\",\"'=cmd|' /C calc'!A0\"\n"), std::string::npos) << csv;
    }
}

// A slash becomes an underscore, as it would otherwise split the name into folders; blanks, dots
// and colons stay. The pid and suffix are always appended, which turns ".." into the plain file
// name "..-42.csv".
TEST(ProcessReport, ProposesTheNameAndPidAsAFileNotAFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"sleep", "sleep-42.csv"},
        {"My App 2.1", "My App 2.1-42.csv"},
        {"kworker/0:1", "kworker_0:1-42.csv"},
        {"..", "..-42.csv"},
    };
    for (const auto& [name, expected] : cases) {
        ProcessDetails d;
        d.pid = 42;
        d.name = name;
        EXPECT_EQ(proposedReportName(d), expected);
    }
}

TEST(ProcessReport, IconIsTheEnclosingBundleOrThePathItself) {
    EXPECT_EQ(inspectorIconPath(std::string("/Applications/Foo.app/Contents/MacOS/Foo")),
              QStringLiteral("/Applications/Foo.app"));
    // With nested bundles the outermost one is taken: /opt/A.app/B.app/x gives /opt/A.app, not
    // /opt/A.app/B.app.
    EXPECT_EQ(inspectorIconPath(std::string("/opt/A.app/B.app/x")), QStringLiteral("/opt/A.app"));
    EXPECT_EQ(inspectorIconPath(std::string("/usr/bin/sleep")), QStringLiteral("/usr/bin/sleep"));
    EXPECT_EQ(inspectorIconPath(std::nullopt), std::nullopt);
}

// ---- the sheet ----

TEST(InspectorView, ShowsProgressThenTheEndedStateForAProcessThatHasGone) {
    SheetRig rig;
    // Holding the read keeps the sheet in its loading state for as long as the checks need. With a
    // read that answers at once they would race against the result.
    HeldRead held(std::nullopt);
    auto view = rig.open(4242, rig.services(held.read()));

    EXPECT_EQ(view->nameView()->text(), "Process 4242");
    EXPECT_EQ(badgeTexts(*view), QStringList{"PID 4242"});
    // isVisibleTo asks whether the button would show if the sheet did, which is the sheet's own
    // decision and does not depend on the window being on the screen.
    EXPECT_FALSE(view->exportButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->body()->findChildren<Spinner*>().size(), 1);
    EXPECT_TRUE(view->body()->findChildren<EmptyState*>().isEmpty());

    held.release();
    // A read that finds no process counts as loaded too; loaded() means that the answer has
    // arrived, not that there are details.
    ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));
    auto ended = view->body()->findChildren<EmptyState*>();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0]->title()->text(), "This process has ended");
    EXPECT_TRUE(view->body()->findChildren<Spinner*>().isEmpty());
    EXPECT_TRUE(rowsOf(view->body()).empty());
    EXPECT_EQ(view->quitButton(), nullptr);
    EXPECT_FALSE(view->exportButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->nameView()->text(), "Process 4242");
    EXPECT_EQ(held.state->calls, 1) << "read once per opening";
}

TEST(InspectorView, LoadedSheetShowsEverySectionButAnUnknownSignature) {
    SheetRig rig;
    auto view = rig.open(4242, rig.services(sampleDetails()));
    ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));

    EXPECT_EQ(view->nameView()->text(), "node");
    EXPECT_EQ(badgeTexts(*view), QStringList{"PID 4242"}) << "no signature, no sandbox badge";
    EXPECT_TRUE(view->exportButton()->isVisibleTo(view.get()));

    const auto rows = rowsOf(view->body());
    QStringList labels;
    for (const auto& row : rows)
        labels << row.first;
    // The full list in order, so a row that is added, moved or wrongly shown for this process
    // fails here, even if its value is not checked below.
    EXPECT_EQ(labels,
              (QStringList{"Path", "Parent", "User", "Started", "Working directory", "CPU time",
                           "Memory", "Peak memory", "Threads", "Listening ports", "Open files"}));
    const std::pair<const char*, const char*> expected[] = {
        {"Path", "/usr/bin/node"},
        {"Parent", "systemd (1)"},
        {"User", "ada"},
        {"Working directory", "/home/ada/shop"},
        {"CPU time", "12.5 s"},
        {"Memory", "1.5 GB"},
        {"Peak memory", "2.0 GB"},
        {"Threads", "11"},
        {"Listening ports", "*:3000, 127.0.0.1:9229"},
        {"Open files", "2"},
    };
    for (const auto& [label, value] : expected)
        EXPECT_EQ(valueOf(view->body(), label), QString(value)) << label;
    // Only the year is pinned, since the rest of the text may depend on the machine's settings.
    // The first of March falls in 2025 in every time zone.
    EXPECT_TRUE(valueOf(view->body(), "Started")->contains("2025"));

    // The command line: the arguments joined by blanks, as they are, quotes and line feed
    // included.
    QStringList texts;
    // The command line is not a label and value row, so it is looked for among all the labels of
    // the body.
    for (KitLabel* label : view->body()->findChildren<KitLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Command line"));
    EXPECT_TRUE(texts.contains("node server.js --title=\"a, b\" line\nfeed"));
    EXPECT_FALSE(texts.contains("Code signature")) << "Linux programs carry none to show";

    auto bars = view->body()->findChildren<UsageBar*>();
    ASSERT_EQ(bars.size(), 1);
    // Memory as a share of its peak: 1.5 GB of 2.0 GB.
    EXPECT_DOUBLE_EQ(bars[0]->fraction(), 0.75);
    ASSERT_NE(view->revealButton(), nullptr);
    ASSERT_NE(view->quitButton(), nullptr);
    ASSERT_NE(view->forceQuitButton(), nullptr);
}

// Unknown facts are shown in two ways: some rows stay with a placeholder or an explanation (Path,
// Parent, CPU time), others disappear altogether (Started, Working directory, the command line).
// The two kinds are checked differently below.
TEST(InspectorView, LeavesOutWhatIsNotKnown) {
    ProcessDetails d;
    d.pid = 4242;
    d.name = "helper";
    d.ppid = 1;
    d.user = "ada";
    d.memory = 1024;
    d.peakMemory = 0; // known but zero: no bar
    SheetRig rig;
    auto view = rig.open(4242, rig.services(d));
    ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));

    EXPECT_EQ(valueOf(view->body(), "Path"), QString("—"));
    EXPECT_EQ(valueOf(view->body(), "Parent"), QString("? (1)"));
    EXPECT_EQ(valueOf(view->body(), "CPU time"), QString("Needs administrator rights"));
    EXPECT_EQ(valueOf(view->body(), "Memory"), QString("1.0 KB"));
    EXPECT_EQ(valueOf(view->body(), "Peak memory"), QString("0 B"));
    EXPECT_EQ(valueOf(view->body(), "Listening ports"), QString("None"));
    EXPECT_EQ(valueOf(view->body(), "Open files"), QString("0"));
    EXPECT_FALSE(valueOf(view->body(), "Started"));
    EXPECT_FALSE(valueOf(view->body(), "Working directory"));
    EXPECT_TRUE(view->body()->findChildren<UsageBar*>().isEmpty());
    for (KitLabel* label : view->body()->findChildren<KitLabel*>())
        EXPECT_NE(label->text(), "Command line");
    EXPECT_EQ(view->revealButton(), nullptr) << "nothing to show in the file manager";
    EXPECT_EQ(view->filesToggle(), nullptr);
    ASSERT_NE(view->quitButton(), nullptr);

    // Unknown must look different from zero: with a peak of 0 the row says "0 B", with no value it
    // says "—", and the row stays in both cases. A second rig is used because the first sheet is
    // still open on its own.
    d.memory.reset();
    d.peakMemory.reset();
    SheetRig again;
    auto unknown = again.open(4242, again.services(d));
    ASSERT_TRUE(spinUntil([&] { return unknown->loaded(); }));
    EXPECT_EQ(valueOf(unknown->body(), "Memory"), QString("—"));
    EXPECT_EQ(valueOf(unknown->body(), "Peak memory"), QString("—"));
}

TEST(InspectorView, SignatureBadgesAndRowsFollowWhatIsKnown) {
    // The validity and the sandbox flag each have three states, and unknown is not the same as
    // false: an invalid signature gets a pill of its own, an unknown one gets none.
    struct Case {
        std::optional<bool> valid;
        bool isApple;
        std::optional<bool> sandboxed;
        QStringList pills;
        QString signature, teamID;
    };
    // The Apple pill needs a valid signature as well as isApple, while the Team ID row goes by
    // isApple alone. So the last case, with unknown validity, shows "Apple" as the team but only
    // the Sandboxed pill. One known fact is enough for the signature rows to appear.
    const Case cases[] = {
        {true, true, true, {"Apple", "Sandboxed"}, "Valid", "Apple"},
        {true, false, false, {"Signed"}, "Valid", "—"},
        {false, false, std::nullopt, {"Invalid signature"}, "Invalid", "—"},
        {std::nullopt, true, true, {"Sandboxed"}, "—", "Apple"},
    };
    for (const Case& c : cases) {
        ProcessDetails d = sampleDetails();
        d.signatureValid = c.valid;
        d.isApple = c.isApple;
        d.sandboxed = c.sandboxed;
        SheetRig rig;
        auto view = rig.open(4242, rig.services(d));
        ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));
        QStringList pills;
        for (Pill* pill : view->badges()->findChildren<Pill*>())
            pills << pill->accessibleName();
        EXPECT_EQ(pills, c.pills);
        EXPECT_EQ(valueOf(view->body(), "Signature"), c.signature);
        EXPECT_EQ(valueOf(view->body(), "Team ID"), c.teamID);
    }
}

TEST(InspectorView, ListsTheFirst300OpenFilesAndCountsThemAll) {
    ProcessDetails d = sampleDetails();
    d.openFiles.clear();
    // Fifty more than the sheet lists, numbered so that the first and last entries prove which 300
    // were kept: file-0 to file-299, in the order given.
    for (int i = 0; i < 350; ++i)
        d.openFiles.push_back("/srv/data/file-" + std::to_string(i));
    SheetRig rig;
    auto view = rig.open(4242, rig.services(d));
    ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));

    EXPECT_EQ(valueOf(view->body(), "Open files"), QString("350"));
    ASSERT_NE(view->filesList(), nullptr);
    const QStringList& listed = view->filesList()->paths();
    ASSERT_EQ(listed.size(), 300);
    EXPECT_EQ(listed.front(), "/srv/data/file-0");
    EXPECT_EQ(listed.back(), "/srv/data/file-299");
    EXPECT_FALSE(view->filesList()->isVisibleTo(view.get())) << "collapsed at first";
    QTest::mouseClick(view->filesToggle(), Qt::LeftButton);
    EXPECT_TRUE(view->showFiles());
    EXPECT_TRUE(view->filesList()->isVisibleTo(view.get()));

    // A long path is shortened in the middle, keeping its start and its file name.
    OpenFilesList list({"/home/ada/projects/shop/node_modules/.cache/webpack/pack-7.json"});
    // 200 pixels are meant to be too narrow for this path, which forces the shortening; at a width
    // that fits there would be no ellipsis (U+2026) to find.
    list.resize(200, list.sizeHint().height());
    const QString shown = list.shownText(0);
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("pack-7.json")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Lines count from zero and both ends are included, so 1 to 2 gives two paths, joined by a
    // line feed with none after the last.
    view->filesList()->selectLines(1, 2);
    EXPECT_EQ(view->filesList()->selectedText(), "/srv/data/file-1\n/srv/data/file-2");
}

// A pid can be reused, so the signal is tied to the pid together with the start time the sheet has
// read. Each case opens a sheet with the same start time and varies what runs under that pid when
// the button is clicked.
TEST(InspectorView, QuitSignalsOnlyTheProcessThatStillStartedThenAndCloses) {
    const Time started = timeFromSecondsSince1970(1740821400);
    struct Case {
        std::int32_t pid;
        std::optional<Time> running; // the start time of the process now holding the pid
        bool force;
        std::vector<std::pair<std::int32_t, int>> sent;
    };
    // In the last three cases a process with the right start time is registered under the pid, so
    // the start time check alone would let the signal through; the pid itself has to be refused.
    const Case cases[] = {
        {4242, started, false, {{4242, SIGTERM}}},
        {4242, started, true, {{4242, SIGKILL}}},
        {4242, started + std::chrono::seconds(5), false, {}}, // the pid was taken over
        {4242, std::nullopt, true, {}},                       // it has gone
        {900, started, true, {}},                             // the app itself
        {0, started, false, {}},                              // a process group
        {-1, started, true, {}},                              // every process
    };
    for (const Case& c : cases) {
        ProcessDetails d = sampleDetails();
        d.pid = c.pid;
        d.started = started;
        SheetRig rig;
        // A pid that is not entered here is one that no longer runs, which is how the "it has
        // gone" case is made.
        if (c.running) rig.signaller.running[c.pid] = *c.running;
        // Set by hand because the rig opens the view directly. Without it inspecting() would be
        // empty from the start and the check that the sheet closes would prove nothing.
        rig.app.setInspecting(c.pid);
        auto view = rig.open(c.pid, rig.services(d));
        ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));
        QTest::mouseClick(c.force ? view->forceQuitButton() : view->quitButton(), Qt::LeftButton);
        EXPECT_EQ(rig.signaller.sent, c.sent) << c.pid;
        EXPECT_EQ(rig.app.inspecting(), std::nullopt) << "the sheet closes either way";
    }
}

TEST(InspectorView, ExportsTheReportWhereTheUserChoosesAndRevealsTheExecutable) {
    const fs::path folder =
        fs::temp_directory_path() / ("vellicor-report-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    SheetRig rig;
    ProcessDetails d = sampleDetails();
    d.name = "kworker/0:1";
    auto view = rig.open(4242, rig.services(d));
    ASSERT_TRUE(spinUntil([&] { return view->loaded(); }));

    // Cancelled: nothing written.
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    EXPECT_EQ(rig.proposed, QStringList{"kworker_0:1-4242.csv"});
    EXPECT_TRUE(fs::is_empty(folder));

    const fs::path report = folder / "report.csv";
    // The temporary stream closes at the end of this statement, so the old text is in the file
    // before the export opens it. The comparison below then allows none of it to remain.
    std::ofstream(report) << "an older report that is replaced whole";
    rig.choice = QString::fromStdString(report.string());
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    EXPECT_EQ(readAll(report), processReportCSV(d));

    EXPECT_TRUE(rig.failures.isEmpty());

    // A place that cannot be written: the user is told why.
    rig.choice = QString::fromStdString((folder / "missing" / "r.csv").string());
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    // A failed export must not create the folder that is missing on the way.
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(rig.failures, QStringList{"Couldn’t export the report|r.csv could not be saved: "
                                        "No such file or directory."});
    if (::geteuid() != 0) { // root writes into any folder
        fs::create_directory(folder / "read-only");
        // Reading and entering are allowed but writing is not, so creating r.csv inside fails with
        // "Permission denied." and not with the missing folder error from above.
        fs::permissions(folder / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
        rig.choice = QString::fromStdString((folder / "read-only" / "r.csv").string());
        QTest::mouseClick(view->exportButton(), Qt::LeftButton);
        EXPECT_EQ(rig.failures.last(), "Couldn’t export the report|r.csv could not be saved: "
                                       "Permission denied.");
        // Write permission is given back before the clean-up, because removing entries from a
        // folder requires it.
        fs::permissions(folder / "read-only", fs::perms::owner_all);
    }

    QTest::mouseClick(view->revealButton(), Qt::LeftButton);
    // One entry in all: the button reveals the executable, and the exports before it revealed
    // nothing.
    EXPECT_EQ(rig.revealer.revealed, std::vector<fs::path>{"/usr/bin/node"});
    fs::remove_all(folder);
}

TEST(InspectorView, AClosedSheetDropsALateResult) {
    SheetRig rig;
    HeldRead held(sampleDetails());
    auto view = rig.open(4242, rig.services(held.read()));
    QPointer<InspectorView> gone = view.get();
    // The sheet is destroyed while its read has not been let through, and only then is the result
    // released. Waiting for the pool and then processing events gives a late delivery its chance
    // to run, so one that still reached for the sheet would do so here.
    view.reset();
    held.release();
    rig.pool.wait();
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    // Closing the sheet does not call off the read: it still runs, once, and its result is
    // dropped.
    EXPECT_EQ(held.state->calls, 1);
}

TEST(InspectorView, OpensInTheMainWindowsSheetSlotAndCloses) {
    PageRig page;
    // The pool and the signaller are declared before the ContentView, because the inspectors
    // inside it hold pointers to them and must be gone first.
    WorkPool pool{2};
    FakeProcessSignals signaller;
    PageMakers makers = defaultPageMakers();
    // Called for each process that the sheet is opened on, with the pid copied into the details so
    // that the contents can be told apart. It returns a plain new widget which the test never
    // deletes; the caller has to take it over.
    makers.inspector = [&](std::int32_t pid, const PageEnvironment& env) -> QWidget* {
        ProcessDetails d = sampleDetails();
        d.pid = pid;
        return new InspectorView(
            pid, env.app,
            {.read = [d](std::int32_t) { return d; }, .processSignals = &signaller, .pool = &pool});
    };
    ContentView view(page.env(), makers);
    view.resize(1220, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    page.app.setInspecting(4242);
    QDialog* sheet = view.inspectorSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto* first = sheet->findChild<InspectorView*>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pid(), 4242);
    EXPECT_EQ(first->size(), QSize(640, 660));
    ASSERT_TRUE(spinUntil([&] { return first->loaded(); }));

    // Another process while the sheet is open: fresh content for it.
    page.app.setInspecting(4343);
    // The dialog stays the same object when the inspected process changes; its content is what
    // gets replaced.
    EXPECT_EQ(view.inspectorSheet(), sheet);
    QList<InspectorView*> contents;
    ASSERT_TRUE(spinUntil([&] {
        // A widget released with deleteLater disappears once its DeferredDelete event is
        // delivered, which processing events outside a running event loop does not do by itself.
        // Without this line the old content could stay in the list beside the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        contents = sheet->findChildren<InspectorView*>();
        return contents.size() == 1 && contents[0]->pid() == 4343;
    }));
    EXPECT_EQ(contents[0]->nameView()->text(), "Process 4343");
    ASSERT_TRUE(spinUntil([&] { return contents[0]->loaded(); }));

    // Return is "Done": the sheet goes and nothing is inspected.
    QTest::keyClick(contents[0]->doneButton(), Qt::Key_Return);
    EXPECT_EQ(page.app.inspecting(), std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return view.inspectorSheet() == nullptr; }));
    pool.wait();
}

// ---- live ----

namespace {

// `sleep` started with an odd name of its own (the first argument is whatever the starter
// says), reaped at the end.
struct Sleeper {
    // -1 means that nothing was started. The destructor tests for a positive pid because kill with
    // -1 would signal every process the test is allowed to signal.
    pid_t pid = -1;
    int status = 0;
    // Once the process has been waited for, the system may give its number to another one, so the
    // destructor must no longer signal or wait for it.
    bool reaped = false;
    // The strings are taken by value because posix_spawn wants pointers to writable characters,
    // and args points straight into them. They live until the constructor returns, which is long
    // enough.
    explicit Sleeper(std::vector<std::string> argv) {
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        // The argument list is read up to a null pointer, so it must end with one.
        args.push_back(nullptr);
        // posix_spawn returns the error number itself, 0 being success. After a failure the pid it
        // was given holds nothing reliable and is set back to -1.
        if (::posix_spawn(&pid, "/usr/bin/sleep", nullptr, nullptr, args.data(), environ) != 0)
            pid = -1;
    }
    // Asks every 10 ms without blocking, about 500 times with the default of 5000, so a process
    // that ignores the signal makes the test fail and not hang. On success the status is kept for
    // the caller to see which signal ended it.
    bool waitEnded(int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return reaped = true;
            ::usleep(10'000);
        }
        return false;
    }
    ~Sleeper() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The standard services with one change: a real save dialog would wait for a user, so the chosen
// file comes from the caller. It is captured by reference, so the caller's variable must outlive
// the view.
InspectorView::Services liveServices(std::optional<QString>& choice, WorkPool& pool) {
    InspectorView::Services s = InspectorView::Services::standard(pool);
    s.chooseReportFile = [&choice](QWidget*, const QString&) { return choice; };
    return s;
}

} // namespace

TEST(LiveInspector, ExportsTheReportOfARealProcessAndQuitsIt) {
    const std::string oddName = "odd \"quoted\", name\nsecond line";
    // The odd text is passed as the first argument while the program is still /usr/bin/sleep, so
    // the sheet must show "sleep" as the name and the odd text in the command line alone.
    Sleeper sleeper({oddName, "300"});
    ASSERT_GT(sleeper.pid, 0);
    const fs::path report =
        fs::temp_directory_path() / ("vellicor-live-" + std::to_string(::getpid()) + ".csv");
    std::optional<QString> choice = QString::fromStdString(report.string());
    WorkPool pool{2};
    AppState app;
    app.setInspecting(sleeper.pid);
    InspectorView view(sleeper.pid, app, liveServices(choice, pool));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.loaded(); }, 20000));
    ASSERT_TRUE(view.details());
    EXPECT_EQ(view.nameView()->text(), "sleep");

    // Open files are the regular files and folders its descriptors hold, not the libraries
    // mapped into it.
    std::size_t heldFiles = 0;
    // Counted and not written as a number, because the sleeper inherits descriptors from the test,
    // and those differ with the way the test is started.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(sleeper.pid) + "/fd")) {
        std::error_code error;
        // The entries are links; status follows them to what is actually open, so pipes, sockets
        // and terminals are left out. With the error code a link that leads nowhere counts as
        // neither type instead of throwing.
        const auto type = fs::status(fd.path(), error).type();
        if (type == fs::file_type::regular || type == fs::file_type::directory) ++heldFiles;
    }
    EXPECT_EQ(view.details()->openFiles.size(), heldFiles);
    EXPECT_EQ(valueOf(view.body(), "Open files"), QString::number(heldFiles));

    QTest::mouseClick(view.exportButton(), Qt::LeftButton);
    const std::string written = readAll(report);
    fs::remove(report);
    // The same facts read again: the bytes of the report are exactly theirs. Processor time
    // and memory of a process that has just started may move between two readings; they are
    // the sheet's.
    auto again = readProcessDetails(sleeper.pid);
    ASSERT_TRUE(again);
    again->cpuTime = view.details()->cpuTime;
    again->memory = view.details()->memory;
    again->peakMemory = view.details()->peakMemory;
    EXPECT_EQ(written, processReportCSV(*again));
    EXPECT_NE(written.find("\"PID\",\"" + std::to_string(sleeper.pid) + "\"\n"), std::string::npos);
    EXPECT_NE(written.find("\"Name\",\"sleep\"\n"), std::string::npos);
    EXPECT_NE(written.find("\"Path\",\"/usr/bin/sleep\"\n"), std::string::npos);
    // The parent is this test, whose own program name is not pinned, so the check stops at the
    // blank after the number.
    EXPECT_NE(written.find("\"Parent\",\"" + std::to_string(::getpid()) + " "), std::string::npos);
    EXPECT_NE(written.find("\"Command line\",\"odd \"\"quoted\"\", name\nsecond line 300\"\n"),
              std::string::npos)
        << written;
    EXPECT_TRUE(written.starts_with("Field,Value\n"));
    EXPECT_TRUE(written.ends_with("\"\n"));
    // The report starts directly with its header, with no UTF-8 byte order mark in front.
    EXPECT_FALSE(written.starts_with("\xEF\xBB\xBF"));

    QTest::mouseClick(view.quitButton(), Qt::LeftButton);
    // The test is the parent of the sleeper, so it has to wait for it to learn how it ended.
    // SIGTERM below shows that Quit did this, as Force Quit would have sent SIGKILL.
    ASSERT_TRUE(sleeper.waitEnded());
    EXPECT_TRUE(WIFSIGNALED(sleeper.status));
    EXPECT_EQ(WTERMSIG(sleeper.status), SIGTERM);
    EXPECT_EQ(app.inspecting(), std::nullopt);
}

TEST(LiveInspector, AProcessThatHasEndedShowsTheEndedState) {
    pid_t ended = -1;
    {
        Sleeper sleeper({"sleep", "300"});
        ASSERT_GT(sleeper.pid, 0);
        ::kill(sleeper.pid, SIGKILL);
        // Killing is not enough: until it is waited for, an ended child stays in the process table
        // as a zombie and could still be found under its pid.
        ASSERT_TRUE(sleeper.waitEnded());
        ended = sleeper.pid;
    }
    std::optional<QString> choice;
    WorkPool pool{2};
    AppState app;
    InspectorView view(ended, app, liveServices(choice, pool));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.loaded(); }, 20000));
    EXPECT_FALSE(view.details());
    auto states = view.body()->findChildren<EmptyState*>();
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(states[0]->title()->text(), "This process has ended");
    EXPECT_EQ(view.nameView()->text(), QString("Process %1").arg(ended));
}

TEST(LiveInspector, AProcessWithManyOpenFilesListsThe300FirstAndCountsAll) {
    const fs::path folder =
        fs::temp_directory_path() / ("vellicor-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<int> open;
    for (int i = 0; i < 320; ++i) {
        const fs::path file = folder / ("file-" + std::to_string(i));
        // O_CLOEXEC keeps these 320 descriptors from being passed on to programs started
        // meanwhile.
        open.push_back(::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    }
    // This test's own process holds them; the sheet's Quit would refuse it anyway.
    std::optional<QString> choice;
    WorkPool pool{2};
    AppState app;
    InspectorView view(::getpid(), app, liveServices(choice, pool));
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.loaded(); }, 30000));
    // Closed after the sheet has loaded and not before, as the read looks at what the process
    // holds open at that moment.
    for (int fd : open)
        ::close(fd);
    fs::remove_all(folder);

    ASSERT_TRUE(view.details());
    const std::size_t count = view.details()->openFiles.size();
    // At least 320, because the test process may hold further files open besides the ones made
    // here. The sheet's count must match the details exactly, while the list stops at 300.
    EXPECT_GE(count, 320u);
    EXPECT_EQ(valueOf(view.body(), "Open files"), QString::number(count));
    ASSERT_NE(view.filesList(), nullptr);
    EXPECT_EQ(view.filesList()->paths().size(), 300);
}
