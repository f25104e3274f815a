#include "sampling/collectors/CPUCollector.h"

#include "fakes/FakeNamedKernelValues.h"
#include "fakes/FakeProcessorCounters.h"
#include "sampling/collectors/Sysctl.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

std::string int32Bytes(std::int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A collector over the given readings; ticks are (user, system, idle, nice).
CPUCollector collector(std::vector<std::optional<std::vector<CoreTicks>>> readings,
                       FakeProcessorCounters** out = nullptr) {
    auto counters = std::make_unique<FakeProcessorCounters>();
    counters->ticks = std::move(readings);
    counters->loads = std::array<double, 3>{1.5, 1.0, 0.5};
    if (out) *out = counters.get();
    FakeNamedKernelValues values;
    return CPUCollector(std::move(counters), values);
}

} // namespace

TEST(CPUCollector, SharesFromTickDeltas) {
    // Deltas (user, nice, system, idle) of (300, 0, 100, 600) and (100, 100, 50, 750).
    auto cpu = collector({std::vector<CoreTicks>{{1000, 1000, 1000, 1000}, {0, 0, 0, 0}},
                          std::vector<CoreTicks>{{1300, 1100, 1600, 1000}, {100, 50, 750, 100}}});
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

TEST(CPUCollector, EdgeCasesOfTheCounters) {
    const CoreTicks a{100, 100, 100, 100};
    FakeProcessorCounters* fake = nullptr;
    auto cpu = collector({std::vector<CoreTicks>{a, a},
                          std::vector<CoreTicks>{a, {150, 100, 150, 100}}, // core 0 idle still
                          std::vector<CoreTicks>{a, a, a},                 // a core came online
                          std::nullopt,                                    // unreadable
                          std::vector<CoreTicks>{{200, 100, 200, 100}, a, a},
                          std::vector<CoreTicks>{{200, 100, 200, 100}, a, a}}, // nothing moved
                         &fake);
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
    auto cpu =
        collector({std::vector<CoreTicks>{{10, 0, 0, 0}}, std::vector<CoreTicks>{{5, 0, 0, 0}}});
    cpu.sample();
    CPUStats r = cpu.sample();
    ASSERT_EQ(r.cores.size(), 1u);
    EXPECT_EQ(r.cores[0], 1); // 2^64 - 5 user ticks: all busy, as the unsigned arithmetic says
}

TEST(CPUCollector, FixedValuesReadOnceWithFallbacks) {
    FakeNamedKernelValues values;
    values.values["hw.perflevel0.logicalcpu"] = int32Bytes(8);
    values.values["hw.perflevel1.logicalcpu"] = int32Bytes(4);
    values.values["machdep.cpu.brand_string"] = std::string("Apple M3 Pro\0", 13);
    CPUCollector hybrid(std::make_unique<FakeProcessorCounters>(), values);
    values.values.clear();
    CPUStats r = hybrid.sample();
    EXPECT_EQ(r.performanceCores, 8);
    EXPECT_EQ(r.efficiencyCores, 4);
    EXPECT_EQ(r.chip, "Apple M3 Pro");

    CPUCollector plain(std::make_unique<FakeProcessorCounters>(), values);
    r = plain.sample();
    EXPECT_EQ(r.performanceCores, 0);
    EXPECT_EQ(r.efficiencyCores, 0);
    EXPECT_EQ(r.chip, "Mac");
}

TEST(Sysctl, ByteRules) {
    struct IntCase {
        std::string bytes;
        std::optional<std::int64_t> value;
    };
    const IntCase ints[] = {
        {std::string("\xff\xff\xff\xff", 4), -1}, // 4 bytes: signed 32-bit, widened
        {std::string("\xff\xff\xff\xff\0\0\0\0", 8), 4294967295LL},
        {std::string("\x01", 1), 1},
        {std::string(9, '\0'), std::nullopt}, // does not fit the 8-byte buffer
    };
    for (const auto& c : ints)
        EXPECT_EQ(sysctlIntFromBytes(c.bytes), c.value);

    EXPECT_EQ(sysctlStringFromBytes(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(sysctlStringFromBytes("no zero"), "no zero");
    EXPECT_EQ(sysctlStringFromBytes("bad \xff"), "bad \xEF\xBF\xBD");
    EXPECT_EQ(sysctlStringFromBytes(""), std::nullopt);
}
