// What the apps page lists: the background filter at each threshold's two sides, the search
// over names (and pids in the flat list), the sort orders with their fallbacks and ties, and
// the header's counts.

#include "ui/pages/apps/AppSort.h"
#include "ui/pages/apps/VisibleLists.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

using Names = std::vector<std::string>;

// Figures not set here stay at the defaults of AppUsage, so each test sets just the ones it is
// about.
AppUsage app(std::string name, std::optional<std::string> bundle = std::nullopt) {
    AppUsage a;
    // The id has to be built before the next line moves the name away. Its "id:" prefix also gives
    // the search tests a text that occurs in the ids but in no name.
    a.id = "id:" + name;
    a.name = std::move(name);
    a.bundlePath = std::move(bundle);
    return a;
}

ProcessUsage process(std::int32_t pid, std::string name, double cpu = 0, std::uint64_t memory = 0) {
    ProcessUsage p;
    p.pid = pid;
    p.name = std::move(name);
    p.cpu = cpu;
    p.memory = memory;
    return p;
}

// Keeps the order of the list, so one comparison checks both which rows are listed and how they
// are sorted. It serves apps and processes alike, since both have a name.
template <class T> Names names(const std::vector<T>& list) {
    Names out;
    for (const auto& x : list)
        out.push_back(x.name);
    return out;
}

} // namespace

TEST(AppSort, RawValuesAndTitlesInPickerOrder) {
    // Both arrays run parallel to allAppSorts, and the loop below takes its bound from there: a
    // new sort needs an entry at the same position in each.
    const char* raw[] = {"cpu", "memory", "energy", "disk", "network", "name"};
    const char* titles[] = {"CPU", "Memory", "Energy", "Disk", "Network", "Name"};
    for (std::size_t i = 0; i < allAppSorts.size(); ++i) {
        EXPECT_EQ(rawValue(allAppSorts[i]), raw[i]);
        EXPECT_EQ(segmentTitle(allAppSorts[i]), titles[i]);
        EXPECT_EQ(appSortFromRaw(raw[i]), allAppSorts[i]);
    }
    // Parsing is exact: a title, a different case, a trailing blank, the empty string and an
    // unknown word all give no sort.
    for (const char* other : {"CPU", "Name", "", "cpu ", "threads"})
        EXPECT_FALSE(appSortFromRaw(other)) << other;
}

TEST(VisibleApps, BackgroundFilterAtEachThreshold) {
    // Just below every threshold: hidden. Each figure raised to its threshold alone: listed.
    AppUsage below = app("daemon");
    below.cpu = 1.99;
    below.memory = 314'572'799;
    // Disk counts as read plus write: 1,048,575.4 + 0.5 = 1,048,575.9, which is 0.1 under the
    // threshold of 1,048,576.
    below.diskRead = 1'048'575.9 - 0.5;
    below.diskWrite = 0.5;
    EXPECT_FALSE(passesBackgroundFilter(below));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*raise)(AppUsage&);
    };
    // Each entry changes one field of a copy of the idle app, so that field alone must account for
    // the listing. The disk entry sets the write to 1,048,576 - 1,048,575.4 = 0.6, so the
    // threshold is met by the sum and by neither part alone.
    const Case raised[] = {
        {"cpu", [](AppUsage& a) { a.cpu = 2.0; }},
        {"memory", [](AppUsage& a) { a.memory = 314'572'800; }},
        {"disk read + write", [](AppUsage& a) { a.diskWrite = 1'048'576.0 - a.diskRead; }},
        {"bundle", [](AppUsage& a) { a.bundlePath = "/usr/share/applications/x.desktop"; }},
    };
    for (const Case& c : raised) {
        AppUsage a = below;
        c.raise(a);
        EXPECT_TRUE(passesBackgroundFilter(a)) << c.what;
        // Both apps are called "daemon", so the size is checked instead of the names: one row
        // means the raised copy stayed and the unraised one was dropped.
        EXPECT_EQ(visibleApps({below, a}, "", false, AppSort::cpu).size(), 1u) << c.what;
    }
    // Network traffic is no reason to list a background service.
    AppUsage talker = below;
    talker.netIn = talker.netOut = 1e9;
    EXPECT_FALSE(passesBackgroundFilter(talker));
}

TEST(VisibleApps, SearchSwitchAndBlankQuery) {
    const AppUsage idle = app("cupsd");
    const AppUsage bundled = app("Files", "/usr/share/applications/org.gnome.Nautilus.desktop");
    const std::vector<AppUsage> apps = {idle, bundled};

    // A bundle with every figure 0 is listed whatever the switch says; an idle service only
    // with the switch on.
    EXPECT_EQ(names(visibleApps(apps, "", false, AppSort::cpu)), (Names{"Files"}));
    // Both apps have 0 CPU, so they tie and stay in sample order.
    EXPECT_EQ(names(visibleApps(apps, "", true, AppSort::cpu)), (Names{"cupsd", "Files"}));
    // Blanks and line breaks alone are no search: the background filter applies again.
    EXPECT_EQ(names(visibleApps(apps, " \t\n ", false, AppSort::cpu)), (Names{"Files"}));
    // A search lists matching background services with the switch off, and matches names only
    // (not ids or paths), ignoring case, after trimming.
    EXPECT_EQ(names(visibleApps(apps, "  CUPS\n", false, AppSort::cpu)), (Names{"cupsd"}));
    // The switch is on here and in the next check, so an empty list can only come from the search
    // and not from the background filter.
    EXPECT_TRUE(visibleApps(apps, "id:", true, AppSort::cpu).empty());
    EXPECT_TRUE(visibleApps(apps, "nautilus", true, AppSort::cpu).empty());
    // Ignoring case means full case folding: "ß" folds to "ss", so both spellings become
    // "strasse". Lowercasing each character would not match them.
    EXPECT_EQ(names(visibleApps({app("Straße")}, "STRASSE", true, AppSort::cpu)),
              (Names{"Straße"}));
}

TEST(VisibleApps, EachSortAndTiesInSampleOrder) {
    std::vector<AppUsage> apps = {app("b"), app("C"), app("a"), app("d")};
    // The figures are chosen to leave ties. By CPU, b and a both have 5, and b comes first because
    // it is earlier in the sample, although a precedes it by name.
    apps[0].cpu = 5, apps[1].cpu = 9, apps[2].cpu = 5;
    apps[0].memory = 1, apps[3].memory = 7;
    apps[2].energy = 0.4;
    // Disk sorts by the sum: C has 11, then b (written) and d (read) tie at 10 and keep sample
    // order, then a with 0.
    apps[3].diskRead = 10, apps[0].diskWrite = 10, apps[1].diskWrite = 11;
    // Network adds both directions too: a has 1 + 1 = 2 and ties with d's 2.
    apps[2].netIn = 1, apps[2].netOut = 1, apps[3].netOut = 2;
    const std::pair<AppSort, Names> cases[] = {
        {AppSort::cpu, {"C", "b", "a", "d"}},     {AppSort::memory, {"d", "b", "C", "a"}},
        {AppSort::energy, {"a", "b", "C", "d"}},  {AppSort::disk, {"C", "b", "d", "a"}},
        {AppSort::network, {"a", "d", "b", "C"}}, {AppSort::name, {"a", "b", "C", "d"}},
    };
    for (const auto& [sort, expected] : cases)
        EXPECT_EQ(names(visibleApps(apps, "", true, sort)), expected) << rawValue(sort);
}

TEST(VisibleProcesses, SearchByNameOrExactPid) {
    const std::vector<ProcessUsage> ps = {process(123, "postgres"), process(12, "init"),
                                          process(4123, "node"), process(77, "x123y")};
    // "123": pid 123 and every name containing 123, but not pid 4123.
    EXPECT_EQ(names(visibleProcesses(ps, "123", AppSort::name)), (Names{"postgres", "x123y"}));
    // "12": pid 12 and names holding "12"; pid 123 is not listed, since its name holds none.
    EXPECT_EQ(names(visibleProcesses(ps, "12", AppSort::name)), (Names{"init", "x123y"}));
    EXPECT_EQ(names(visibleProcesses(ps, " NODE ", AppSort::name)), (Names{"node"}));
    // A leading zero keeps the query from matching pid 123, and no name contains "0123".
    EXPECT_TRUE(visibleProcesses(ps, "0123", AppSort::name).empty());
    EXPECT_EQ(visibleProcesses(ps, "  ", AppSort::name).size(), 4u);
}

TEST(VisibleProcesses, SortsFallBackToCPUAndKeepTies) {
    const std::vector<ProcessUsage> ps = {process(1, "b", 1, 30), process(2, "a", 5, 10),
                                          process(3, "C", 1, 30), process(4, "d", 0, 40)};
    // CPU is 5 for a, 1 for b and C, and 0 for d; the tied pair stays in sample order.
    const Names byCPU = {"a", "b", "C", "d"};
    // In the flat list, energy, disk and network give the same order as CPU.
    for (AppSort sort : {AppSort::cpu, AppSort::energy, AppSort::disk, AppSort::network})
        EXPECT_EQ(names(visibleProcesses(ps, "", sort)), byCPU) << rawValue(sort);
    // Memory is 40 for d, 30 for b and C, and 10 for a.
    EXPECT_EQ(names(visibleProcesses(ps, "", AppSort::memory)), (Names{"d", "b", "C", "a"}));
    EXPECT_EQ(names(visibleProcesses(ps, "", AppSort::name)), (Names{"a", "b", "C", "d"}));
}

TEST(AppsHeader, CountsTheWholeSampleWithThePercentRule) {
    Snapshot s = Snapshot::empty();
    // Only the sizes matter: the header's counts come from the lengths of these two lists.
    s.apps.resize(42);
    s.processes.resize(615);
    struct Case {
        double cpu;
        double ended;
        bool needsRights;
        const char* expected;
    };
    // Below 10 a percentage has one decimal, from 10 on none, and the unrounded value decides:
    // 9.96 prints as "10.0%", while 40 - 30 = 10 prints as "10%". When rights are needed, the
    // whole 3.26 is shown as one figure and the ended share is not split off.
    const Case cases[] = {
        {3.26, 0, false, "42 apps · 615 processes · ended processes 0.0% · other 3.3% CPU"},
        {9.96, 0, false, "42 apps · 615 processes · ended processes 0.0% · other 10.0% CPU"},
        {40, 30, false, "42 apps · 615 processes · ended processes 30% · other 10% CPU"},
        {0, 0, false, "42 apps · 615 processes · ended processes 0.0% · other 0.0% CPU"},
        // Never more ended than the whole, never a negative rest.
        {2, 5, false, "42 apps · 615 processes · ended processes 2.0% · other 0.0% CPU"},
        {3.26, 1, true, "42 apps · 615 processes · the system and other users 3.3% CPU"},
    };
    for (const auto& c : cases) {
        // The snapshot is reused, so both figures are set in every round.
        s.systemCPU = c.cpu;
        s.endedCPU = c.ended;
        EXPECT_EQ(appsHeaderCounts(s, c.needsRights), QString::fromUtf8(c.expected));
    }
}

TEST(AppsHeader, AdministratorRightsOnlyForRefusedProcessesOfOthersAndNeverForRoot) {
    auto processOf = [](std::uint32_t uid, bool refused) {
        ProcessUsage p;
        p.uid = uid;
        // A refused process is one without a groupID; that absence is all that marks it in the
        // sample.
        if (!refused) p.groupID = "/usr/bin/tool";
        return p;
    };
    struct Case {
        const char* what;
        std::vector<ProcessUsage> processes;
        std::uint32_t user;
        bool expected;
    };
    // Three things must hold together for true: a process without a group, a uid other than the
    // user's, and a user who isn't root. The second case meets all three (uid 0, user 1000); the
    // third fails on the uid and the fourth on the user being 0.
    const Case cases[] = {
        {"every process readable", {processOf(1000, false), processOf(0, false)}, 1000, false},
        {"another user's process refused",
         {processOf(1000, false), processOf(0, true)},
         1000,
         true},
        {"the user's own process without a group", {processOf(1000, true)}, 1000, false},
        {"root reads every process", {processOf(1000, true)}, 0, false},
        {"no processes", {}, 1000, false},
    };
    for (const auto& c : cases) {
        Snapshot s = Snapshot::empty();
        s.processes = c.processes;
        EXPECT_EQ(needsAdministratorRights(s, c.user), c.expected) << c.what;
    }
}
