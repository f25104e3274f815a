/*
 * Checks how the cleanup scan finds caches, sizes them and decides what to offer. The first test
 * runs the real du on files in a temporary home; the later scans use a fake launcher whose output
 * is keyed by the joined arguments, so sizes can sit exactly on a limit. From there the tests go
 * from the table of cache folders through single rows and the two size parsers to whole scans,
 * where the tool commands join the list and the order is checked.
 */
#include "fix/CleanupFixture.h"

#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;
using Group = CleanupItem::Group;

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// Throws on an unknown id, so a misspelt row fails the test by name. The reference leads into
// `table`, which must outlive it.
const CleanupScanner::Cache& row(const std::vector<CleanupScanner::Cache>& table,
                                 std::string_view id) {
    for (const auto& r : table)
        if (r.id == id) return r;
    throw std::runtime_error("no row " + std::string(id));
}

// Keeps the address of `tools`, so the launcher has to live as long as the environment is used.
CleanupScanner::Environment environment(const TempHome& home, const ToolLauncher& tools) {
    return {home.places(), &tools, nullptr, {}};
}

// Unlike `row`, gives null for a missing id; the pointer is good only while `items` is unchanged.
const CleanupItem* find(const std::vector<CleanupItem>& items, std::string_view id) {
    for (const auto& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

} // namespace

TEST(CacheScan, RealFoldersAreSizedByDuAroundTheThreshold) {
    TempHome home;
    PosixToolLauncher tools;
    const auto table = CleanupScanner::cacheTable(home.places());

    // 21 MiB of written bytes in the npm cache: listed.
    home.file(".npm/_cacache/content/blob", 21 * MiB);
    auto npm = CleanupScanner::measureCache(row(table, "npm"), tools);
    ASSERT_TRUE(npm);
    // At least, not exactly: du also counts the blocks of the folders around the file.
    EXPECT_GE(npm->size, 21 * MiB);
    EXPECT_EQ(npm->kind, CleanupItem::Kind::trash({(home.home() / ".npm/_cacache").string()}));
    EXPECT_TRUE(npm->selected);
    EXPECT_EQ(npm->group, Group::packages);
    EXPECT_FALSE(npm->ageDays);

    // pip's Linux folder at exactly 20 MiB by du, the folder's own blocks included: dropped.
    const auto pip = home.folder(".cache/pip");
    // A folder's own blocks differ between file systems, so they are measured first and taken off
    // the file's size. With a folder of 4 KiB the file gets 20476 KiB, and both make 20480 KiB,
    // which is 20 MiB.
    const std::uint64_t folderItself = duSize(pip, tools);
    home.file(".cache/pip/wheel", 20 * MiB - folderItself);
    // Guards the setup: if the total were not exactly at the limit, the check below would prove
    // nothing about it.
    ASSERT_EQ(duSize(pip, tools), 20 * MiB);
    EXPECT_FALSE(CleanupScanner::measureCache(row(table, "pip"), tools));

    // A folder that is not there is not sized at all.
    EXPECT_FALSE(CleanupScanner::measureCache(row(table, "cargo"), tools));
}

TEST(CacheScan, EachRowKeepsItsMacFolderWithTheLinuxFoldersBeside) {
    // Three different roots make each expected path show which place it was built from; nothing
    // needs to exist on disk, as only the table is read.
    const CleanupScanner::Places places{"/h", "/c", "/d"};
    const auto table = CleanupScanner::cacheTable(places);
    std::vector<std::string> ids;
    for (const auto& r : table)
        ids.push_back(r.id);
    // Compares whole lists, so a new, missing or moved row fails here.
    EXPECT_EQ(ids, (std::vector<std::string>{"derived", "devicesupport", "simcaches", "previews",
                                             "npm", "pnpm", "yarn", "bun", "pip", "gradle",
                                             "cocoapods", "cargo", "go"}));
    using Paths = std::vector<fs::path>;
    EXPECT_EQ(row(table, "devicesupport").urls,
              (Paths{"/h/Library/Developer/Xcode/iOS DeviceSupport",
                     "/h/Library/Developer/Xcode/watchOS DeviceSupport",
                     "/h/Library/Developer/Xcode/tvOS DeviceSupport",
                     "/h/Library/Developer/Xcode/visionOS DeviceSupport"}));
    // The order within a row is checked as well: the Mac folder comes first, then the others.
    EXPECT_EQ(row(table, "pnpm").urls,
              (Paths{"/h/Library/pnpm/store", "/d/pnpm/store", "/h/.pnpm-store"}));
    EXPECT_EQ(row(table, "yarn").urls,
              (Paths{"/h/Library/Caches/Yarn", "/c/yarn", "/h/.yarn/berry/cache"}));
    EXPECT_EQ(row(table, "pip").urls, (Paths{"/h/Library/Caches/pip", "/c/pip"}));
    EXPECT_EQ(row(table, "cocoapods").urls, (Paths{"/h/Library/Caches/CocoaPods", "/c/CocoaPods"}));
    EXPECT_EQ(row(table, "go").urls, (Paths{"/h/Library/Caches/go-build", "/c/go-build"}));
    EXPECT_EQ(row(table, "gradle").urls, (Paths{"/h/.gradle/caches"}));
    EXPECT_EQ(row(table, "go").detail, "Compiled packages.");
}

TEST(CacheScan, OnlyTheFoldersThatExistAreSizedAndCleaned) {
    TempHome home;
    FakeToolLauncher tools;
    tools.executables = {"/usr/bin/du"};
    const auto ios = home.folder("Library/Developer/Xcode/iOS DeviceSupport");
    const auto tv = home.folder("Library/Developer/Xcode/tvOS DeviceSupport");
    // The key must equal the arguments joined by blanks; any other run would get the launcher's
    // default output, which is empty and counts as zero bytes.
    tools.outputFor["-sk " + ios.string()] = duOutput(15 * 1024, ios);
    tools.outputFor["-sk " + tv.string()] = duOutput(6 * 1024, tv);
    const auto table = CleanupScanner::cacheTable(home.places());

    auto item = CleanupScanner::measureCache(row(table, "devicesupport"), tools);
    ASSERT_TRUE(item);
    // One row adds up its folders: 15 MiB and 6 MiB make 21 MiB, over the limit that neither
    // passes alone.
    EXPECT_EQ(item->size, 21 * MiB);
    EXPECT_EQ(item->kind.folders, (std::vector<std::string>{ios.string(), tv.string()}));
    // Four folders belong to the row but only two exist, so du runs twice; the missing ones cost
    // no run and are not in the item's folders.
    EXPECT_EQ(tools.calls.size(), 2u);
    EXPECT_EQ(tools.calls[0].timeout, std::chrono::seconds(60));

    // A row at the threshold to the byte is dropped; one kibibyte more is listed.
    const auto npm = home.folder(".npm/_cacache");
    for (auto [kib, listed] : {std::pair{20480u, false}, {20481u, true}}) {
        tools.outputFor["-sk " + npm.string()] = duOutput(kib, npm);
        EXPECT_EQ(CleanupScanner::measureCache(row(table, "npm"), tools).has_value(), listed)
            << kib;
    }
}

TEST(DuSize, ReadsTheFirstWordAsKibibytes) {
    struct Case {
        std::optional<std::string> output;
        std::uint64_t bytes;
    };
    // The first word must be a number as a whole: "123" gives 125,952 bytes, while "12k" gives
    // zero and not 12 KiB. Leading blanks are skipped, and a failed run counts as zero too.
    const Case cases[] = {
        {"123\t/x\n", 123 * 1024}, {"  42 /x", 42 * 1024}, {"0\t/x", 0}, {"", 0},
        {std::nullopt, 0}, // did not run or timed out
        {"du: cannot read\n", 0},  {"12k\t/x", 0},
    };
    for (const auto& c : cases) {
        FakeToolLauncher tools;
        tools.executables = {"/usr/bin/du"};
        tools.output = c.output;
        EXPECT_EQ(duSize("/x", tools), c.bytes) << c.output.value_or("(none)");
        // Stops here if du was not run exactly once, since the next line reads the first call.
        ASSERT_EQ(tools.calls.size(), 1u);
        EXPECT_EQ(tools.calls[0].arguments, (std::vector<std::string>{"-sk", "/x"}));
    }
}

TEST(ParseDockerSize, TakesTheFirstWordWithItsDecimalUnit) {
    // Units are powers of ten: "10KB" is 10,000 bytes, not 10,240, with either case of the k.
    // Whatever cannot be read gives zero, so it adds nothing to a sum.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"1.2GB (45%)", 1'200'000'000},
        {"512.5kB", 512'500},
        {"10KB", 10'000},
        {"7MB (100%)", 7'000'000},
        {"3TB", 3'000'000'000'000},
        {"0B", 0},
        {"999B", 999},
        {"1.2 GB", 0}, // the number alone is the first word
        {"", 0},
        {"12", 0},    // no unit
        {"abcGB", 0}, // no number
        {"5XB", 0},   // "B" with an unreadable number
        {"-1GB", 0},  // a size is never negative
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(parseDockerSize(text), bytes) << text;
}

TEST(PerformScan, OffersTheToolCommandsAndSortsByGroupThenSize) {
    TempHome home;
    FakeToolLauncher tools;
    // Brew is executable at this one path, so the command expected below also shows that the scan
    // looks there.
    tools.executables = {"/usr/bin/du", "/usr/bin/xcrun", "/home/linuxbrew/.linuxbrew/bin/brew",
                         "/usr/bin/docker"};
    home.folder("Library/Developer/CoreSimulator/Devices");
    const auto npm = home.folder(".npm/_cacache");
    const auto pip = home.folder(".cache/pip");
    const auto brewCache = home.folder(".cache/Homebrew");
    // Sizes are chosen against the table's order: npm comes before pip there, but pip's 90 MiB
    // must put it ahead of npm's 30 MiB.
    tools.outputFor["-sk " + npm.string()] = duOutput(30 * 1024, npm);
    tools.outputFor["-sk " + pip.string()] = duOutput(90 * 1024, pip);
    tools.outputFor["-sk " + brewCache.string()] = duOutput(40 * 1024, brewCache);
    // The key holds a real tab between the two columns, as the argument does. Only the two 1.2GB
    // lines count: "0B" is zero, the empty line is passed over, and "1 2 3" starts with a word
    // that has no unit.
    tools.outputFor["system df --format {{.Type}}\t{{.Reclaimable}}"] =
        "Images\t1.2GB (45%)\nContainers\t0B (0%)\nLocal Volumes\t1.2GB (100%)\n\n"
        "Build Cache\t1 2 3\tmore\n";

    auto items = CleanupScanner::performScan({}, 30, environment(home, tools));
    std::vector<std::string> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    // Group goes before size: the simulator item leads with a size of zero. Docker's 2.4 GB then
    // comes ahead of brew's 40 MiB.
    EXPECT_EQ(ids, (std::vector<std::string>{"simdevices", "pip", "npm", "docker", "brew"}));

    const auto* sim = find(items, "simdevices");
    EXPECT_EQ(sim->kind,
              CleanupItem::Kind::command("/usr/bin/xcrun", {"simctl", "delete", "unavailable"}));
    EXPECT_EQ(sim->size, 0u);
    EXPECT_FALSE(sim->selected);
    const auto* brew = find(items, "brew");
    EXPECT_EQ(brew->kind, CleanupItem::Kind::command("/home/linuxbrew/.linuxbrew/bin/brew",
                                                     {"cleanup", "--prune=all", "-s"}));
    // The size is du's for the Homebrew cache folder; brew itself is given no output here.
    EXPECT_EQ(brew->size, 40 * MiB);
    EXPECT_TRUE(brew->selected);
    EXPECT_EQ(brew->detail, "Runs \u201cbrew cleanup --prune=all\u201d: keeps what's installed, "
                            "removes old versions and downloads.");
    const auto* docker = find(items, "docker");
    // 1.2 GB of images and 1.2 GB of volumes, summed in decimal units.
    EXPECT_EQ(docker->size, 2'400'000'000u);
    EXPECT_FALSE(docker->selected);
    EXPECT_EQ(docker->group, Group::tools);
    EXPECT_EQ(docker->kind,
              CleanupItem::Kind::command("/usr/bin/docker", {"system", "prune", "-f"}));
    // Each run must carry its time limit: 15 seconds for Docker, 60 for the others.
    for (const auto& call : tools.calls)
        EXPECT_EQ(call.timeout, std::chrono::seconds(call.path == "/usr/bin/docker" ? 15 : 60));
}

TEST(PerformScan, LeavesOutToolItemsWithNothingToGain) {
    struct Case {
        const char* what;
        bool devicesFolder;
        std::uint64_t brewKiB;
        std::optional<std::string> dockerOutput;
    };
    // Each case sits on a limit or gives no usable size. 20 × 1024 KiB is exactly 20 MiB, and
    // 52,428,800 bytes is 50 × 1024 × 1024, so an item must exceed its limit to be offered. In
    // "1.2 GB" the first word has no unit and reads as zero.
    const Case cases[] = {
        {"no simulator devices, small Homebrew cache, Docker silent", false, 20 * 1024,
         std::nullopt},
        {"Docker at 50 MB to the byte", false, 0, "Images\t52428800B\n"},
        {"Docker sizes with blanks read as nothing", false, 0, "Images\t1.2 GB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        FakeToolLauncher tools;
        // The tools are all there, so an empty result comes from the missing folder and the sizes,
        // not from a missing program.
        tools.executables = {"/usr/bin/du", "/usr/bin/xcrun", "/usr/local/bin/brew",
                             "/usr/bin/docker"};
        if (c.devicesFolder) home.folder("Library/Developer/CoreSimulator/Devices");
        const auto brewCache = home.folder("Library/Caches/Homebrew");
        tools.outputFor["-sk " + brewCache.string()] = duOutput(c.brewKiB, brewCache);
        // An absent value stored under the key makes the run itself fail; without the entry the
        // launcher would answer with empty text instead.
        tools.outputFor["system df --format {{.Type}}\t{{.Reclaimable}}"] = c.dockerOutput;
        EXPECT_TRUE(CleanupScanner::performScan({}, 30, environment(home, tools)).empty());
    }
}
