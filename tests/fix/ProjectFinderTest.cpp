/*
 * Builds small folder trees in a TempHome and checks which build folders are found there, how old
 * their projects count as, and what cleanup items come out. The walk tests pass the output of
 * projectRootFolders to walkProjects; the item tests hand a found folder to makeProjectItem, with
 * a FakeToolLauncher answering for du. The last test runs both stages through
 * findProjectBuildFolders. Wherever dates matter, entries must be created before they are dated,
 * because making an entry renews the modification date of the folder that holds it.
 */
#include "fix/CleanupFixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace vellicor;
using namespace vellicor::test;
using namespace std::chrono_literals;

namespace {

using Found = std::set<std::pair<std::string, std::string>>; // (path below home, label)

// Paths are cut to below the home so that cases can be written without the temporary prefix. A set
// ignores order and would also swallow a folder reported twice, so the test for overlapping roots
// looks at the returned vector instead.
Found walk(const TempHome& home, const std::vector<std::string>& roots = {}) {
    Found found;
    for (const auto& f :
         CleanupScanner::walkProjects(CleanupScanner::projectRootFolders(roots, home.home())))
        found.insert({f.folder.lexically_relative(home.home()).string(), f.label});
    return found;
}

// The path must exist, since this form of last_write_time throws on failure. from_sys converts
// because file times run on a clock of their own.
void touch(const fs::path& path, CleanupScanner::Clock::time_point when) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
}

} // namespace

TEST(ProjectWalk, RecognisesBuildFoldersByTheirRules) {
    struct Case {
        const char* what;
        std::vector<const char*> folders;
        std::vector<const char*> files;
        Found found;
    };
    // Depth counts from the root folder: below Projects, a to e are levels 1 to 5 and node_modules
    // is level 6, while the extra f under Code pushes it to 7. A target or .next without its
    // marker file beside it is an ordinary folder, so the walk goes on inside and can still find a
    // node_modules there.
    const Case cases[] = {
        {"depth 6 is found, depth 7 is not",
         {"Projects/a/b/c/d/e/node_modules", "Code/a/b/c/d/e/f/node_modules"},
         {},
         {{"Projects/a/b/c/d/e/node_modules", "node_modules"}}},
        {"a node_modules inside another is never reached",
         {"Projects/app/node_modules/dep/node_modules"},
         {},
         {{"Projects/app/node_modules", "node_modules"}}},
        {"target counts beside Cargo.toml, a file or a folder",
         {"src/crate/target/debug", "src/odd/target", "src/odd/Cargo.toml",
          "src/plain/target/x/node_modules"},
         {"src/crate/Cargo.toml"},
         {{"src/crate/target", "Rust build"},
          {"src/odd/target", "Rust build"},
          {"src/plain/target/x/node_modules", "node_modules"}}},
        {".next counts beside package.json; otherwise it is walked",
         {"dev/site/.next/cache", "dev/site/node_modules", "dev/bare/.next/node_modules"},
         {"dev/site/package.json"},
         {{"dev/site/.next", ".next build"},
          {"dev/site/node_modules", "node_modules"},
          {"dev/bare/.next/node_modules", "node_modules"}}},
        {"skipped names and hidden folders are never entered",
         {"Projects/Library/node_modules", "Projects/x/.git/node_modules",
          "Projects/.cache/node_modules", "Projects/Pods/node_modules",
          "Projects/DerivedData/node_modules", "Projects/Music/node_modules"},
         {},
         {}},
        {"build and dist are plain folders",
         {"Projects/app/build", "Projects/app/dist"},
         {"Projects/app/package.json"},
         {}},
        {"folders outside the default project folders are not looked at",
         {"Downloads/app/node_modules", "Projects/app/node_modules"},
         {},
         {{"Projects/app/node_modules", "node_modules"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so that a Cargo.toml or package.json from one cannot make a
        // folder count in the next.
        TempHome home;
        for (auto f : c.folders)
            home.folder(f);
        for (auto f : c.files)
            home.file(f);
        EXPECT_EQ(walk(home), c.found);
    }
}

// One link stands for a whole project folder and the other for node_modules itself. Both lead
// outside the home, where following them would offer folders that belong elsewhere.
TEST(ProjectWalk, LinksAreNeitherEnteredNorReported) {
    TempHome home;
    fs::create_directories(home.outside() / "elsewhere/node_modules");
    home.link("Projects/linked", home.outside() / "elsewhere");
    home.link("Projects/app/node_modules", home.outside() / "elsewhere/node_modules");
    home.file("Projects/app/package.json");
    EXPECT_EQ(walk(home), Found{});
}

TEST(ProjectWalk, OverlappingRootsListEachBuildFolderOnce) {
    TempHome home;
    home.folder("Projects/app/node_modules");
    home.folder("Work/tool/node_modules");
    // The same folder again by a link, a folder inside a default root, and a root twice.
    const auto alias = home.link("alias", home.home() / "Projects");
    const std::vector<std::string> roots = {alias.string(), (home.home() / "Projects/app").string(),
                                            (home.home() / "Work").string(),
                                            (home.home() / "Work").string()};
    // Projects is a default root and the alias resolves to it, so it appears once. Projects/app
    // stays a root although it lies inside Projects; the overlap is settled later, by the walk.
    EXPECT_EQ(CleanupScanner::projectRootFolders(roots, home.home()),
              (std::vector<fs::path>{home.home() / "Projects", home.home() / "Projects/app",
                                     home.home() / "Work"}));
    // Projects/app/node_modules can be reached from two roots, at depth 2 from Projects and depth
    // 1 from Projects/app, yet must be listed once.
    const auto found =
        CleanupScanner::walkProjects(CleanupScanner::projectRootFolders(roots, home.home()));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].folder, home.home() / "Projects/app/node_modules");
    EXPECT_EQ(found[0].project, home.home() / "Projects/app");
    EXPECT_EQ(found[1].folder, home.home() / "Work/tool/node_modules");

    // A root that lies inside a node_modules tree reports no node_modules below it.
    home.folder("Work/lib/node_modules/pkg/node_modules");
    // Given roots add to the default ones, which is why the folder under Projects is still found.
    // Work is not a default root, so Work/tool is missing this time.
    EXPECT_EQ(walk(home, {(home.home() / "Work/lib/node_modules/pkg").string()}),
              (Found{{"Projects/app/node_modules", "node_modules"}}));
}

TEST(ProjectWalk, LastActivityIsTheNewestDateThatCounts) {
    TempHome home;
    const auto now = CleanupScanner::Clock::now();
    const auto project = home.folder("Projects/app");
    // Contents first, then the dates, folders after what they hold.
    touch(home.file("Projects/app/src/new.c"), now - 1h);   // not looked at: inside a folder
    touch(home.folder("Projects/app/src"), now - 20 * 24h); // a folder's own date counts
    touch(home.file("Projects/app/main.c"), now - 40 * 24h);
    // Dated an hour ago, these would beat the 20 days of src if they counted. A build or an
    // install must not make an abandoned project look active.
    for (auto name : {"node_modules", "target", ".next", "dist", "build"})
        touch(home.folder(fs::path("Projects/app") / name), now - 1h);
    touch(home.file("Projects/app/.DS_Store"), now - 1h);
    touch(home.folder("Projects/app/.git"), now - 50 * 24h);
    // Dated last, because each entry created above renewed the project folder's own date.
    touch(project, now - 60 * 24h);

    auto last = CleanupScanner::lastActivity(project);
    ASSERT_TRUE(last);
    // The dates that count are 60, 50, 40 and 20 days old, and the newest wins. The second of
    // tolerance allows for file systems that round times.
    EXPECT_NEAR(std::chrono::duration<double>(now - *last).count(), 20 * 86400.0, 1.0);

    touch(home.file("Projects/app/.git/index"), now - 3 * 24h);
    // Creating the index renewed the date of .git, so it is set back; the 3 days can then come
    // only from the index file.
    touch(home.home() / "Projects/app/.git", now - 50 * 24h);
    last = CleanupScanner::lastActivity(project);
    EXPECT_NEAR(std::chrono::duration<double>(now - *last).count(), 3 * 86400.0, 1.0);

    EXPECT_FALSE(CleanupScanner::lastActivity(home.home() / "gone"));
}

TEST(ProjectItems, AreSizedAgedAndPreselectedWhenStale) {
    TempHome home;
    const auto project = home.folder("Projects/app");
    const auto modules = home.folder("Projects/app/node_modules");
    const auto base = CleanupScanner::Clock::now();
    // Set after node_modules was created. As node_modules itself is ignored, this is the one date
    // that counts, and each case moves the present instead of the files.
    touch(project, base);
    const CleanupScanner::FoundFolder found{modules, project, "node_modules"};

    struct Case {
        const char* what;
        std::uint64_t kib;
        std::chrono::seconds since; // from the last activity to now
        int staleDays;
        std::optional<int> ageDays; // none: no item
        bool selected;
    };
    // The limit is 30 * 1024 = 30720 KiB and must be exceeded, so 30721 is listed. Age is cut to
    // whole days, and an item is preselected once its age reaches staleDays: 45 reaches 30, 29
    // does not, and -3 reaches -3 but not 30.
    const Case cases[] = {
        {"30 MiB to the byte is not listed", 30 * 1024, 100 * 24h, 30, std::nullopt, false},
        {"29 days and 23 hours is 29 days", 30 * 1024 + 1, 29 * 24h + 23h, 30, 29, false},
        {"untouched long enough", 40 * 1024, 45 * 24h, 30, 45, true},
        {"a date in the future is no age", 40 * 1024, -(3 * 24h), 30, -3, false},
        {"and counts as stale only at threshold 0 or less", 40 * 1024, -(3 * 24h), -3, -3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeToolLauncher tools;
        tools.executables = {"/usr/bin/du"};
        tools.output = duOutput(c.kib, modules);
        auto item =
            CleanupScanner::makeProjectItem(found, c.staleDays, home.home(), tools, base + c.since);
        ASSERT_EQ(item.has_value(), c.ageDays.has_value());
        // The check above has already settled that no item was expected here.
        if (!item) continue;
        EXPECT_EQ(item->ageDays, c.ageDays);
        EXPECT_EQ(item->selected, c.selected);
        // The du figure is in KiB and the item's size in bytes, so 30721 becomes 31458304.
        EXPECT_EQ(item->size, c.kib * 1024);
        EXPECT_EQ(item->id, modules.string());
        EXPECT_EQ(item->title, "app");
        EXPECT_EQ(item->detail, "node_modules \u00b7 ~/Projects/app");
        EXPECT_EQ(item->group, CleanupItem::Group::projects);
        EXPECT_EQ(item->kind, CleanupItem::Kind::trash({modules.string()}));
    }

    // A project whose dates cannot be read is 0 days old.
    FakeToolLauncher tools;
    tools.executables = {"/usr/bin/du"};
    tools.output = duOutput(40 * 1024, modules);
    // The project folder does not exist, so lastActivity yields nothing. Age 0 stays below 30,
    // which keeps a project of unknown age from being preselected.
    auto unknown = CleanupScanner::makeProjectItem({modules, home.home() / "gone", "node_modules"},
                                                   30, home.home(), tools, base);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->ageDays, 0);
    EXPECT_FALSE(unknown->selected);
}

TEST(ProjectItems, TwoBuildFoldersOfOneProjectAreTwoItems) {
    TempHome home;
    home.folder("Projects/site/node_modules");
    home.folder("Projects/site/.next");
    home.file("Projects/site/package.json");
    FakeToolLauncher tools;
    tools.executables = {"/usr/bin/du"};
    // Both folders get this same answer, 50 MiB, which is above the listing limit.
    tools.output = duOutput(50 * 1024, "x");
    auto items = CleanupScanner::findProjectBuildFolders(
        {}, 30, {home.places(), &tools, nullptr, {}}, CleanupScanner::Clock::now());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "site");
    EXPECT_EQ(items[1].title, "site");
    // The titles are equal, so only the id and the detail tell the two rows apart.
    EXPECT_NE(items[0].id, items[1].id);
    EXPECT_NE(items[0].detail, items[1].detail);
}
