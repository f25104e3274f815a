#include "platform/ProcessorCounters.h"

#include "platform/NamedKernelValues.h"
#include "sampling/collectors/Sysctl.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(ProcessorCounters, ReadsTicksAndLoadsFromSavedSamples) {
    struct Case {
        const char* root;
        size_t cores;
        CoreTicks first; // efficiency cores come first on a hybrid processor
        CoreTicks last;
        std::array<double, 3> loads;
    };
    const Case cases[] = {
        // system = system + irq + softirq + steal, idle = idle + iowait
        {"machine", 2, {3734, 1366, 76103, 10}, {7215, 1162, 72731, 0}, {0.52, 0.58, 0.59}},
        {"hybrid-cpu", 8, {104, 40, 1000, 0}, {103, 30, 1000, 0}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        LinuxProcessorCounters counters(fixtures + c.root);
        auto ticks = counters.coreTicks();
        ASSERT_TRUE(ticks);
        ASSERT_EQ(ticks->size(), c.cores);
        EXPECT_EQ(ticks->front(), c.first);
        EXPECT_EQ(ticks->back(), c.last);
        EXPECT_EQ(counters.loadAverages(), c.loads);
    }
    LinuxProcessorCounters missing(fixtures + "no-such-root");
    EXPECT_FALSE(missing.coreTicks());
    EXPECT_FALSE(missing.loadAverages());
}

TEST(ProcessorCounters, TellsCoreKindsApartOnHybridProcessorsOnly) {
    struct Case {
        const char* root;
        std::vector<int> performance;
        std::vector<int> efficiency;
    };
    const Case cases[] = {
        {"machine", {}, {}},
        {"hybrid-cpu", {0, 1, 2, 3}, {4, 5, 6, 7}}, // Intel: cpu_core and cpu_atom lists
        {"arm-cpu", {4, 5}, {0, 1, 2, 3}},          // ARM: the largest cpu_capacity performs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        CoreKinds kinds = readCoreKinds(fixtures + c.root);
        EXPECT_EQ(kinds.performance, c.performance);
        EXPECT_EQ(kinds.efficiency, c.efficiency);
    }
    EXPECT_EQ(parseCpuList("0-2,8,10-11\n"), (std::vector<int>{0, 1, 2, 8, 10, 11}));
}

TEST(NamedKernelValues, AnswersTheDottedNamesFromLinuxSources) {
    struct Case {
        const char* root;
        std::optional<std::int64_t> performance, efficiency, pressure, memsize;
        std::optional<std::string> brand;
    };
    const Case cases[] = {
        {"machine", {}, {}, 2, 24682116LL * 1024, "AMD Ryzen 7 5800X 8-Core Processor"},
        {"hybrid-cpu", 4, 4, {}, {}, "12th Gen Intel(R) Core(TM) i5-1240P"},
        {"arm-cpu", 2, 4, {}, {}, "BCM2835"},
        {"no-such-root", {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        LinuxNamedKernelValues values(fixtures + c.root);
        EXPECT_EQ(sysctlInt(values, "hw.perflevel0.logicalcpu"), c.performance);
        EXPECT_EQ(sysctlInt(values, "hw.perflevel1.logicalcpu"), c.efficiency);
        EXPECT_EQ(sysctlInt(values, "kern.memorystatus_vm_pressure_level"), c.pressure);
        EXPECT_EQ(sysctlInt(values, "hw.memsize"), c.memsize);
        EXPECT_EQ(sysctlString(values, "machdep.cpu.brand_string"), c.brand);
        EXPECT_FALSE(values.read("kern.unknown"));
    }
}

TEST(NamedKernelValues, PressureLevelFromStallFigures) {
    struct Case {
        const char* text;
        std::optional<int> level;
    };
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0 avg300=0 "
         "total=0\n",
         1},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=9.99 avg60=0 avg300=0 "
         "total=0\n",
         2},
        {"some avg10=40.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=10.00 avg60=0 avg300=0 "
         "total=0\n",
         4},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pressureLevelFromPSI(c.text), c.level) << c.text;
}
