/*
 * Checks the texts that the app's desktop actions answer with, from the sentence builder up to the
 * published actions. A Snapshot goes into vitalsLine directly, or is placed in a FixedMonitor that
 * the intents read. The last test publishes through FakeDesktopActions, which keeps what it was
 * given so that each action can be looked up by name and called. The monitor's snapshot has to be
 * set before an intent runs, since the answer is made from what the monitor holds at that moment.
 */
#include "app/AppIntents.h"

#include "app/AppState.h"
#include "fakes/FakeDesktopActions.h"
#include "support/FixedMonitor.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// The parts add up to the figures expected below: 0.15 + 0.08 gives 23% CPU, and 10 + 2 + 0.4 GB
// gives 12.4 GB of memory.
Snapshot full() {
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.15;
    s.cpu.system = 0.08;
    s.memory.total = 16ull << 30;
    s.memory.app = 10ull << 30;
    s.memory.wired = 2ull << 30;
    s.memory.compressed = 429496729; // 0.4 GB
    s.network.inRate = 1.2 * 1024 * 1024;
    s.network.outRate = 45 * 1024;
    s.battery = BatteryStats{};
    s.battery->percent = 0.87;
    s.sensors.cpuTemperature = 52.3;
    return s;
}

AppUsage app(std::string name, double cpu, std::uint64_t memory) {
    AppUsage a;
    // The id is built before the name is moved from; the other way round it could lose the name.
    a.id = "/apps/" + name;
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    return a;
}

} // namespace

TEST(VitalsLine, ReadsTheSnapshotPartByPart) {
    EXPECT_EQ(vitalsLine(Snapshot::empty()),
              "CPU 0%, memory 0 B of 0 B (pressure normal), network down 0 KB/s, up 0 KB/s");
    EXPECT_EQ(vitalsLine(full()), "CPU 23%, memory 12.4 GB of 16.0 GB (pressure normal), network "
                                  "down 1.2 MB/s, up 45.0 KB/s, battery 87%, CPU 52\u00B0C");

    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.9;
    s.cpu.system = 0.4; // more than the whole machine: capped
    // The two rates sit on either side of one KB/s: 1023 bytes reads as a bare 0, while 1024 reads
    // as 1.0.
    s.network.inRate = 1023;
    s.network.outRate = 1024;
    // Only levels 2 and 4 have words of their own; 3, though it lies between them, reads as
    // normal, and so does 0.
    const std::pair<std::int64_t, const char*> words[] = {
        {1, "normal"}, {2, "warning"}, {3, "normal"}, {4, "critical"}, {0, "normal"}};
    for (auto [level, word] : words) {
        s.memory.pressureLevel = level;
        EXPECT_EQ(vitalsLine(s), "CPU 100%, memory 0 B of 0 B (pressure " + std::string(word) +
                                     "), network down 0 KB/s, up 1.0 KB/s");
    }
}

TEST(AppIntents, TheBusiestAppByCPUWithItsFiguresOrNothing) {
    test::FixedMonitor monitor;
    EXPECT_EQ(TopAppIntent::perform(*monitor),
              (ActionAnswer{"Nothing", "Nothing is busy right now."}));

    // Shares below 10 get one decimal, decided before rounding: 9.96 prints as 10.0%, while 10
    // itself prints as 10%.
    const std::pair<double, const char*> figures[] = {
        {9.5, "9.5%"}, {9.96, "10.0%"}, {10, "10%"}, {142, "142%"}};
    for (auto [cpu, text] : figures) {
        Snapshot s = Snapshot::empty();
        // The busier app stands second, so answering with the first entry would fail.
        s.apps = {app("Terminal", 1, 1 << 20), app("Photo Editor", cpu, 3650722201ull)};
        monitor->setSnapshot(s);
        EXPECT_EQ(TopAppIntent::perform(*monitor),
                  (ActionAnswer{"Photo Editor", "Photo Editor is using " + std::string(text) +
                                                    " CPU and 3.4 GB of memory."}));
    }
    monitor->setSnapshot(full());
    const std::string line = vitalsLine(full());
    EXPECT_EQ(GetVitalsIntent::perform(*monitor), (ActionAnswer{line, line}));
}

TEST(AppIntents, PublishedAsThreeDesktopActionsThatReadTheLiveState) {
    test::FixedMonitor monitor;
    AppState state;
    int opened = 0;
    state.setOpenMainWindow([&] { ++opened; });
    FakeDesktopActions actions;
    ASSERT_TRUE(TavryShortcuts::publish(actions, *monitor, state));

    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& a : actions.published)
        names.emplace_back(a.name, a.title);
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"GetVitals", "Get Computer Vitals"},
                         {"TopApp", "Which App Is Busiest"},
                         {"Open", "Open Vellicor"}}));

    // Published once, each call reads what the Monitor holds then.
    monitor->setSnapshot(full());
    EXPECT_EQ(actions.action("GetVitals").answer().value, vitalsLine(full()));
    // Open has no answer function at all, only something to perform.
    EXPECT_FALSE(actions.action("Open").answer);
    actions.action("Open").perform();
    EXPECT_EQ(opened, 1);
}
