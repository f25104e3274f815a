#include "sampling/collectors/CPUCollector.h"

#include "fakes/FakeProcessorCounters.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// One reading of every core, each written (user, nice, system, idle, iowait, irq, softirq,
// steal) as /proc/stat orders them.
using Times = std::vector<CoreTimes>;

// A collector over the given readings.
CPUCollector collector(std::vector<std::optional<Times>> readings) {
    auto counters = std::make_unique<FakeProcessorCounters>();
    counters->times = std::move(readings);
    counters->loads = std::array<double, 3>{1.5, 1.0, 0.5};
    return CPUCollector(std::move(counters));
}

} // namespace

TEST(CPUCollector, SharesFromTickDeltas) {
    // Deltas (user, nice, system, idle) of (300, 0, 100, 600) and (100, 100, 50, 750).
    auto cpu = collector({Times{{1000, 1000, 1000, 1000}, {0, 0, 0, 0}},
                          Times{{1300, 1000, 1100, 1600}, {100, 100, 50, 750}}});
    CPUStats first = cpu.sample();
    EXPECT_TRUE(first.cores.empty());
    EXPECT_EQ(first.user, 0);
    EXPECT_EQ(first.idle, 1);
    EXPECT_EQ(first.load1, 1.5); // loads are filled from the first sample on
    EXPECT_EQ(first.load15, 0.5);

    CPUStats second = cpu.sample();
    ASSERT_EQ(second.cores.size(), 2u);
    EXPECT_DOUBLE_EQ(second.cores[0], 0.4);
    EXPECT_DOUBLE_EQ(second.cores[1], 0.25);
    // Weighted by ticks over all cores, not the mean of the per-core shares.
    EXPECT_DOUBLE_EQ(second.user, 0.25);
    EXPECT_DOUBLE_EQ(second.system, 0.075);
    EXPECT_DOUBLE_EQ(second.idle, 0.675);
}

TEST(CPUCollector, LinuxStatesCountAsSystemOrIdle) {
    struct Case {
        const char* what;
        CoreTimes delta;
        double user, system, idle;
    };
    const Case cases[] = {
        {"iowait is idle", {0, 0, 0, 50, 50}, 0, 0, 1},
        {"interrupts are system", {10, 0, 10, 60, 0, 10, 10}, 0.1, 0.3, 0.6},
        {"steal is system", {0, 0, 0, 75, 0, 0, 0, 25}, 0, 0.25, 0.75},
        {"nice is user", {20, 20, 0, 60}, 0.4, 0, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cpu = collector({Times{CoreTimes{}}, Times{c.delta}});
        cpu.sample();
        CPUStats r = cpu.sample();
        ASSERT_EQ(r.cores.size(), 1u);
        EXPECT_DOUBLE_EQ(r.user, c.user);
        EXPECT_DOUBLE_EQ(r.system, c.system);
        EXPECT_DOUBLE_EQ(r.idle, c.idle);
        EXPECT_DOUBLE_EQ(r.cores[0], c.user + c.system);
    }
}

TEST(CPUCollector, EdgeCasesOfTheCounters) {
    const CoreTimes a{100, 100, 100, 100};
    auto cpu = collector({Times{a, a}, Times{a, {150, 100, 100, 150}}, // core 0 idle still
                          Times{a, a, a},                              // a core came online
                          std::nullopt,                                // unreadable
                          Times{{200, 100, 100, 200}, a, a},
                          Times{{200, 100, 100, 200}, a, a}}); // nothing moved
    cpu.sample();
    CPUStats still = cpu.sample();
    ASSERT_EQ(still.cores.size(), 2u);
    EXPECT_EQ(still.cores[0], 0);
    EXPECT_DOUBLE_EQ(still.cores[1], 0.5);

    CPUStats resized = cpu.sample();
    EXPECT_TRUE(resized.cores.empty());
    EXPECT_EQ(resized.idle, 1);

    CPUStats failed = cpu.sample(); // keeps the previous counters: the next covers both spans
    EXPECT_TRUE(failed.cores.empty());
    EXPECT_EQ(failed.idle, 1);

    CPUStats after = cpu.sample();
    ASSERT_EQ(after.cores.size(), 3u);
    EXPECT_DOUBLE_EQ(after.cores[0], 0.5);

    CPUStats idle = cpu.sample();
    EXPECT_EQ(idle.cores, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(idle.user, 0);
    EXPECT_EQ(idle.system, 0);
    EXPECT_EQ(idle.idle, 1);
}

TEST(CPUCollector, CounterThatWentBackWrapsInsteadOfFailing) {
    auto cpu = collector({Times{{10, 0, 0, 0}}, Times{{5, 0, 0, 0}}});
    cpu.sample();
    CPUStats r = cpu.sample();
    ASSERT_EQ(r.cores.size(), 1u);
    EXPECT_EQ(r.cores[0], 1); // 2^64 - 5 user ticks: all busy, as the unsigned arithmetic says
}

TEST(CPUCollector, IdentityReadOnceWithFallbacks) {
    auto counters = std::make_unique<FakeProcessorCounters>();
    auto* fake = counters.get();
    fake->id = {"12th Gen Intel(R) Core(TM) i5-1240P", 4, 8};
    CPUCollector hybrid(std::move(counters));
    fake->id = {};
    CPUStats r = hybrid.sample();
    EXPECT_EQ(r.performanceCores, 4);
    EXPECT_EQ(r.efficiencyCores, 8);
    EXPECT_EQ(r.chip, "12th Gen Intel(R) Core(TM) i5-1240P");

    CPUCollector plain(std::make_unique<FakeProcessorCounters>());
    r = plain.sample();
    EXPECT_EQ(r.performanceCores, 0);
    EXPECT_EQ(r.efficiencyCores, 0);
    EXPECT_EQ(r.chip, "Computer");
}
