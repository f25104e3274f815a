#include "platform/ProcessorCounters.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(ProcessorCounters, ReadsTimesAndLoadsFromSavedSamples) {
    struct Case {
        const char* root;
        size_t cores;
        CoreTimes first; // efficiency cores come first on a hybrid processor
        CoreTimes last;
        std::array<double, 3> loads;
    };
    const Case cases[] = {
        // user, nice, system, idle, iowait, irq, softirq, steal
        {"machine",
         2,
         {3734, 10, 709, 76053, 50, 3, 195, 459},
         {7215, 0, 684, 72676, 55, 1, 104, 373},
         {0.52, 0.58, 0.59}},
        {"hybrid-cpu", 8, {104, 0, 40, 1000}, {103, 0, 30, 1000}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        LinuxProcessorCounters counters(fixtures + c.root);
        auto times = counters.coreTimes();
        ASSERT_TRUE(times);
        ASSERT_EQ(times->size(), c.cores);
        EXPECT_EQ(times->front(), c.first);
        EXPECT_EQ(times->back(), c.last);
        EXPECT_EQ(counters.loadAverages(), c.loads);
    }
    // An older kernel's line without the later columns: those read 0.
    auto old = parseProcStatCores("cpu0 1 2 3 4\n");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].second, (CoreTimes{1, 2, 3, 4}));

    LinuxProcessorCounters missing(fixtures + "no-such-root");
    EXPECT_FALSE(missing.coreTimes());
    EXPECT_FALSE(missing.loadAverages());
}

TEST(ProcessorCounters, IdentityAndCoreKinds) {
    struct Case {
        const char* root;
        std::optional<std::string> brand;
        std::vector<int> performance;
        std::vector<int> efficiency;
    };
    const Case cases[] = {
        {"machine", "AMD Ryzen 7 5800X 8-Core Processor", {}, {}},
        // Intel: the cpu_core and cpu_atom lists.
        {"hybrid-cpu", "12th Gen Intel(R) Core(TM) i5-1240P", {0, 1, 2, 3}, {4, 5, 6, 7}},
        // ARM: the largest cpu_capacity performs; the name from cpuinfo's "Hardware" line.
        {"arm-cpu", "BCM2835", {4, 5}, {0, 1, 2, 3}},
        // No name in cpuinfo: the device tree's model, cut at its zero byte.
        {"asahi-arm", "Apple MacBook Air (M1, 2020)", {4, 5, 6, 7}, {0, 1, 2, 3}},
        {"no-such-root", std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        CoreKinds kinds = readCoreKinds(fixtures + c.root);
        EXPECT_EQ(kinds.performance, c.performance);
        EXPECT_EQ(kinds.efficiency, c.efficiency);

        ProcessorIdentity expected{c.brand, std::nullopt, std::nullopt};
        if (!c.performance.empty()) {
            expected.performanceCores = int(c.performance.size());
            expected.efficiencyCores = int(c.efficiency.size());
        }
        EXPECT_EQ(LinuxProcessorCounters(fixtures + c.root).identity(), expected);
    }
    EXPECT_EQ(parseCpuList("0-2,8,10-11\n"), (std::vector<int>{0, 1, 2, 8, 10, 11}));
}
