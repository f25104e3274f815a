#include "sampling/collectors/MemoryCollector.h"

#include "fakes/FakeMemoryCounters.h"
#include "fakes/FakeNamedKernelValues.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

struct Setup {
    FakeMemoryCounters* counters;
    FakeNamedKernelValues* values;
    MemoryCollector collector;
};

Setup make(std::uint64_t total) {
    auto counters = std::make_unique<FakeMemoryCounters>();
    auto values = std::make_unique<FakeNamedKernelValues>();
    auto* c = counters.get();
    auto* v = values.get();
    return {c, v, MemoryCollector(total, std::move(counters), std::move(values))};
}

} // namespace

TEST(MemoryCollector, FiguresFromPageCounts) {
    const std::uint64_t P = 16384;
    struct Case {
        VMStatistics vm;
        std::uint64_t total;
        MemoryStats expected; // total, app, wired, compressed, cached, free
    };
    const Case cases[] = {
        {{P, 200, 50, 100, 30, 80}, 400 * P, {400 * P, 150 * P, 100 * P, 30 * P, 130 * P, 120 * P}},
        // purgeable above internal: no app memory
        {{P, 50, 60, 0, 0, 0}, 100 * P, {100 * P, 0, 0, 0, 60 * P, 100 * P}},
        // used above total: free is 0, never a wrapped value
        {{P, 300, 0, 200, 0, 0}, 400 * P, {400 * P, 300 * P, 200 * P, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto s = make(c.total);
        s.counters->vm = c.vm;
        MemoryStats r = s.collector.sample();
        EXPECT_EQ(r.total, c.expected.total);
        EXPECT_EQ(r.app, c.expected.app);
        EXPECT_EQ(r.wired, c.expected.wired);
        EXPECT_EQ(r.compressed, c.expected.compressed);
        EXPECT_EQ(r.cached, c.expected.cached);
        EXPECT_EQ(r.free, c.expected.free);
    }
}

TEST(MemoryCollector, UnreadablePartsFallBack) {
    auto s = make(1000);
    std::int32_t warning = 2;
    s.values->values["kern.memorystatus_vm_pressure_level"] = std::string((char*)&warning, 4);
    s.counters->swap = SwapUsage{4096, 1024};
    MemoryStats r = s.collector.sample(); // no VM statistics
    EXPECT_EQ(r.app + r.wired + r.compressed + r.cached + r.free, 0u);
    EXPECT_EQ(r.total, 1000u);
    EXPECT_EQ(r.swapTotal, 4096u);
    EXPECT_EQ(r.swapUsed, 1024u);
    EXPECT_EQ(r.pressureLevel, 2);

    auto bare = make(1000);
    r = bare.collector.sample();
    EXPECT_EQ(r.swapTotal, 0u);
    EXPECT_EQ(r.pressureLevel, 1);
}
