/*
 * Checks what one clean does with the items handed to it and how the result is worded for the
 * user. The cleaning tests build items that are already selected and pass them to
 * CleanupScanner::performClean with a home folder, a tool launcher and a trash. They then check
 * the returned outcome against what the fakes recorded or what is left on disk. FakeTrash serves
 * where only the decision to move matters, and FreedesktopTrash works on real folders where the
 * file system itself takes part. The last test skips cleaning and feeds ready-made outcomes to
 * cleanMessage.
 */
#include "fakes/FakeTrash.h"
#include "fix/CleanupFixture.h"
#include "model/ReadFile.h"
#include "platform/FreedesktopTrash.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>

using namespace vellicor;
using namespace vellicor::test;
using Kind = CleanupItem::Kind;

namespace {

// The title differs from the id on purpose: an outcome lists cleaned items by id but failed ones
// by title, so a mix-up of the two shows. The size is simply stated, not measured from the
// folders.
CleanupItem trashItem(std::string id, std::vector<std::string> folders, std::uint64_t size = 100) {
    return {id,
            CleanupItem::Group::packages,
            id + " title",
            "",
            Kind::trash(std::move(folders)),
            size,
            std::nullopt,
            true};
}

// The program path comes from the id, so "brew" becomes /usr/bin/brew, the same path a test lists
// among the launcher's executables.
CleanupItem commandItem(std::string id, std::vector<std::string> arguments) {
    return {id,
            CleanupItem::Group::tools,
            id + " title",
            "",
            Kind::command("/usr/bin/" + id, std::move(arguments)),
            50,
            std::nullopt,
            true};
}

} // namespace

// Only the first row may move. Each other row breaks one condition, and the same four checks then
// expect a failed item and an untouched trash.
TEST(CleanTrash, MovesOnlyRealFoldersInsideTheHomeFolder) {
    struct Case {
        const char* what;
        std::function<std::string(const TempHome&, FakeTrash&)> lay; // gives the folder
        bool moved;
    };
    const Case cases[] = {
        {"a plain folder",
         [](const TempHome& h, FakeTrash&) { return h.folder(".npm/_cacache").string(); }, true},
        {"a link, even to a folder inside home",
         [](const TempHome& h, FakeTrash&) { return h.link("cache", h.folder("real")).string(); },
         false},
        {"a path that leaves home through ..",
         [](const TempHome& h, FakeTrash&) {
             // The folder "a" has to exist for the ".." steps to resolve. The path then ends at
             // the outside folder, which TempHome has created, so the refusal cannot come from a
             // missing folder.
             h.folder("a");
             return (h.home() / "a/../../outside").string();
         },
         false},
        {"the home folder itself", [](const TempHome& h, FakeTrash&) { return h.home().string(); },
         false},
        {"home written with a dot",
         [](const TempHome& h, FakeTrash&) { return (h.home() / ".").string(); }, false},
        {"a folder that vanished after the scan",
         [](const TempHome& h, FakeTrash&) { return (h.home() / "gone/node_modules").string(); },
         false},
        {"a folder inside home through a linked parent that leads outside",
         [](const TempHome& h, FakeTrash&) {
             // Here node_modules is a real folder and only its parent is a link, so a check of the
             // last path component alone would let it through.
             fs::create_directories(h.outside() / "project/node_modules");
             h.link("Projects/project", h.outside() / "project");
             return (h.home() / "Projects/project/node_modules").string();
         },
         false},
        {"a mount point inside home",
         [](const TempHome& h, FakeTrash& t) {
             auto mounted = h.folder("Projects/disk");
             // No real mount is needed: the fake trash is told to treat this ordinary folder as
             // one.
             t.mountPoints.insert(mounted);
             return mounted.string();
         },
         false},
        {"a folder the trash will not take",
         [](const TempHome& h, FakeTrash& t) {
             auto folder = h.folder("locked");
             t.refuse.insert(folder);
             return folder.string();
         },
         false},
    };
    FakeToolLauncher tools;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home and trash for each row keep folders, mount points and refusals from leaking
        // into the next one. The launcher can be shared because these items run no commands.
        TempHome home;
        FakeTrash trash;
        const std::string folder = c.lay(home, trash);
        auto outcome = CleanupScanner::performClean({trashItem("x", {folder}, 1234)}, home.home(),
                                                    tools, trash);
        EXPECT_EQ(outcome.done.contains("x"), c.moved);
        // The folder is empty, so 1234 can only come from the item: the outcome adds up the sizes
        // the items carry.
        EXPECT_EQ(outcome.moved, c.moved ? 1234u : 0u);
        EXPECT_EQ(outcome.failed,
                  c.moved ? std::vector<std::string>{} : std::vector<std::string>{"x title"});
        EXPECT_EQ(trash.moved, c.moved ? std::vector<fs::path>{folder} : std::vector<fs::path>{});
    }
}

// An item counts as done only if all its folders moved. The first of three folders is refused, yet
// the other two still go and so does the next item.
TEST(CleanTrash, EveryFolderOfAnItemIsTriedAndOneFailureFailsTheItem) {
    TempHome home;
    FakeTrash trash;
    FakeToolLauncher tools;
    const auto ios = home.folder("Library/Developer/Xcode/iOS DeviceSupport");
    const auto watch = home.folder("Library/Developer/Xcode/watchOS DeviceSupport");
    const auto tv = home.folder("Library/Developer/Xcode/tvOS DeviceSupport");
    trash.refuse.insert(ios);
    auto outcome = CleanupScanner::performClean(
        {trashItem("devicesupport", {ios.string(), watch.string(), tv.string()}, 999),
         trashItem("npm", {home.folder(".npm/_cacache").string()}, 10)},
        home.home(), tools, trash);
    EXPECT_EQ(trash.moved, (std::vector<fs::path>{watch, tv, home.home() / ".npm/_cacache"}));
    EXPECT_EQ(outcome.done, (std::set<std::string>{"npm"}));
    // The 999 of the failed item is left out entirely, although two of its folders did move, so
    // only the 10 of "npm" remains.
    EXPECT_EQ(outcome.moved, 10u);
    EXPECT_EQ(outcome.failed, (std::vector<std::string>{"devicesupport title"}));
}

// A check by path followed by a move by path could see the real project first and the link a
// moment later. This test keeps that switch happening while 300 cleans run.
TEST(CleanTrash, AProjectSwappedForALinkDuringTheCleanNeverBringsAFolderFromOutsideIn) {
    TempHome home;
    const fs::path projects = home.folder("Projects");
    home.folder("Projects/p/node_modules");
    fs::create_directories(home.outside() / "p/node_modules");
    home.link("Projects/swap", home.outside() / "p");
    // The real project and the link to the outside trade places as fast as they can.
    std::atomic<bool> stop{false};
    // RENAME_EXCHANGE swaps the two names in one atomic step, so both exist at every moment and
    // "p" is either the real project or the link. The thread borrows locals by reference, so it
    // must be joined before they go; the checks before the join are ones that don't return early.
    std::thread swapper([&] {
        const std::string a = (projects / "p").string(), b = (projects / "swap").string();
        while (!stop)
            ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    FreedesktopTrash trash(home.home() / ".local/share/Trash", "/dev/null");
    FakeToolLauncher tools;
    int fromOutside = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // The outcome is ignored because both answers are right here: the clean may meet the real
        // project or the link.
        CleanupScanner::performClean({trashItem("p", {(projects / "p/node_modules").string()})},
                                     home.home(), tools, trash);
        // A missing outside folder means this trial took it. It is made again so that later trials
        // still have something to lose.
        if (!fs::exists(home.outside() / "p/node_modules")) {
            ++fromOutside;
            fs::create_directories(home.outside() / "p/node_modules");
        }
        // A new build folder in the real project, under whichever name it has now.
        for (const char* name : {"p", "swap"}) {
            // O_NOFOLLOW makes the open fail on the link, so only the real project yields a
            // descriptor. That descriptor stays with the same folder even if the names swap before
            // mkdirat, whereas creating by path could land outside. If the folder is already
            // there, mkdirat fails harmlessly.
            const int fd = ::open((projects / name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (fd >= 0) {
                ::mkdirat(fd, "node_modules", 0700);
                ::close(fd);
            }
        }
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(fromOutside, 0);
    // Once the swapping stops with the real project in place, its build folder moves: the
    // check refuses the link, not every folder.
    if (fs::is_symlink(projects / "p"))
        ::renameat2(AT_FDCWD, (projects / "p").c_str(), AT_FDCWD, (projects / "swap").c_str(),
                    RENAME_EXCHANGE);
    // The name "p" is the real project again by now, and the last trial may have moved its build
    // folder away, so one is made if needed.
    fs::create_directories(projects / "p/node_modules");
    const auto outcome = CleanupScanner::performClean(
        {trashItem("p", {(projects / "p/node_modules").string()})}, home.home(), tools, trash);
    EXPECT_TRUE(outcome.done.contains("p"));
    EXPECT_FALSE(fs::exists(projects / "p/node_modules"));
    EXPECT_TRUE(fs::exists(home.outside() / "p/node_modules"));
}

// Linux file names are bytes, not text. Two projects are laid out whose names would become equal
// after decoding, and only the one asked for may move.
TEST(CleanTrash, ABuildFolderNamedWithBytesThatAreNotUtf8IsTheOneThatMoves) {
    TempHome home;
    home.file("Projects/bad\xff/node_modules/dep/index.js");
    // The name "bad\xff" turns into once decoded as text.
    const auto lookalike = home.file("Projects/bad\xEF\xBF\xBD/node_modules/dep/index.js");
    const auto found = CleanupScanner::walkProjects({home.home() / "Projects"});
    ASSERT_EQ(found.size(), 2u);
    // The project is picked by comparing raw bytes, which also avoids relying on the order in
    // which the walk reports the two.
    const auto mine = std::find_if(found.begin(), found.end(),
                                   [](const auto& f) { return f.project.filename() == "bad\xff"; });
    ASSERT_NE(mine, found.end());
    FreedesktopTrash trash(home.home() / ".local/share/Trash", "/dev/null");
    FakeToolLauncher tools;
    auto outcome = CleanupScanner::performClean({trashItem("x", {mine->folder.string()})},
                                                home.home(), tools, trash);
    EXPECT_EQ(outcome.done, (std::set<std::string>{"x"}));
    EXPECT_FALSE(fs::exists(home.home() / "Projects/bad\xff/node_modules"));
    EXPECT_TRUE(fs::exists(lookalike));
    // The trash info file must still lead back to the exact folder, so the byte that is not valid
    // text is written percent-encoded as %FF. The newline in the expected text makes sure the path
    // ends there.
    const auto info = readFile(home.home() / ".local/share/Trash/info/node_modules.trashinfo");
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Path=" + (home.home() / "Projects").string() + "/bad%FF/node_modules\n"),
              std::string::npos)
        << *info;
}

TEST(CleanTrash, ATrashThatIsALinkTakesNothingAndTheItemCouldNotBeCleaned) {
    TempHome home;
    // Both subfolders exist behind the link, so a trash that followed it would find a complete
    // layout to move into. The failure therefore has to come from the link itself.
    fs::create_directories(home.outside() / "Trash/files");
    fs::create_directories(home.outside() / "Trash/info");
    home.link(".local/share/Trash", home.outside() / "Trash");
    const auto cache = home.folder(".cache/pip");
    FreedesktopTrash trash(home.home() / ".local/share/Trash", "/dev/null");
    FakeToolLauncher tools;
    auto outcome = CleanupScanner::performClean({trashItem("pip", {cache.string()})}, home.home(),
                                                tools, trash);
    EXPECT_EQ(outcome.failed, std::vector<std::string>{"pip title"});
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_TRUE(fs::is_empty(home.outside() / "Trash/files"));
    EXPECT_EQ(CleanupScanner::cleanMessage(outcome), "Couldn't clean: pip title.");
}

// A command counts only when it ran to its end with status 0; what it printed, even nothing, does
// not matter.
TEST(CleanCommands, CountOnlyCommandsThatEndWell) {
    struct Case {
        const char* what;
        std::optional<std::string> output; // none: could not start or timed out
        int status;
        bool ran;
    };
    const Case cases[] = {
        {"ends with status 0", "Removing…\n", 0, true},
        {"prints nothing and ends well", "", 0, true},
        {"ends with an error status", "Error: permission denied\n", 1, false},
        {"could not start, or ran past its time-out", std::nullopt, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeToolLauncher tools;
        tools.executables = {"/usr/bin/brew"};
        tools.output = c.output;
        tools.exitStatus = c.status;
        FakeTrash trash;
        auto outcome = CleanupScanner::performClean(
            {commandItem("brew", {"cleanup", "--prune=all", "-s"})}, "/home/u", tools, trash);
        EXPECT_EQ(outcome.ran, c.ran ? 1 : 0);
        EXPECT_EQ(outcome.done.contains("brew"), c.ran);
        EXPECT_EQ(outcome.failed.empty(), c.ran);
        // The item states a size of 50, but commands add nothing to the moved total, whether they
        // succeed or fail.
        EXPECT_EQ(outcome.moved, 0u);
        // One call is expected in every row, so a failed command is not tried again. The assert
        // also guards the index below.
        ASSERT_EQ(tools.calls.size(), 1u);
        EXPECT_EQ(tools.calls[0].timeout, std::chrono::seconds(300));
    }
}

// The item carries only the "system prune" command; the clean itself adds "builder prune" after
// it. The fake fails that second one, and the item is still done, with one command counted instead
// of two.
TEST(CleanCommands, DockerPrunesItsBuildCacheTooAndCountsOnce) {
    FakeToolLauncher tools;
    tools.executables = {"/usr/bin/docker"};
    tools.exitStatusFor["builder prune -f"] = 1; // the second command's result is not counted
    FakeTrash trash;
    auto outcome = CleanupScanner::performClean({commandItem("docker", {"system", "prune", "-f"})},
                                                "/home/u", tools, trash);
    ASSERT_EQ(tools.calls.size(), 2u);
    EXPECT_EQ(tools.calls[0].arguments, (std::vector<std::string>{"system", "prune", "-f"}));
    EXPECT_EQ(tools.calls[1].arguments, (std::vector<std::string>{"builder", "prune", "-f"}));
    EXPECT_EQ(tools.calls[1].timeout, std::chrono::seconds(300));
    EXPECT_EQ(outcome.ran, 1);
    EXPECT_EQ(outcome.done, (std::set<std::string>{"docker"}));
}

TEST(CleanMessage, SaysWhatMovedRanAndFailed) {
    // Sizes are shown in steps of 1024 though labelled GB: 3 * GiB / 2 is 1,610,612,736 bytes and
    // reads "1.5 GB".
    constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
    struct Case {
        CleanupScanner::CleanOutcome outcome;
        const char* message;
    };
    // Each outcome gives the done ids, the moved bytes, the commands run and the failed titles, in
    // that order. The sentences follow the order moved, ran, failed, and a part with nothing to
    // report is dropped. An empty outcome gets a sentence of its own.
    const Case cases[] = {
        {{{"a"}, 3 * GiB / 2, 0, {}},
         "Moved 1.5 GB to the Trash. Empty the Trash to get the space back."},
        {{{"brew"}, 0, 1, {}}, "Ran 1 cleanup command."},
        {{{"brew", "docker"}, 0, 2, {}}, "Ran 2 cleanup commands."},
        {{{}, 0, 0, {"Yarn cache", "app"}}, "Couldn't clean: Yarn cache, app."},
        {{}, "Nothing to clean."},
        {{{"a", "brew", "docker"}, 3 * GiB / 2, 2, {"Yarn cache"}},
         "Moved 1.5 GB to the Trash. Empty the Trash to get the space back. Ran 2 cleanup "
         "commands. Couldn't clean: Yarn cache."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanupScanner::cleanMessage(c.outcome), c.message);
}
