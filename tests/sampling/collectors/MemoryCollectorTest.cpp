/*
 * Gives a MemoryCollector fixed meminfo and stall figures through a fake and checks the
 * categories, swap use and pressure level it works out. make builds the collector and keeps a
 * pointer to the fake it hands over; a test writes its figures through that pointer and then
 * samples. Figures written after a sample would count for the next one only.
 */
#include "sampling/collectors/MemoryCollector.h"

#include "fakes/FakeMemoryCounters.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// counters is a borrowed pointer to the fake that was moved into collector, so it must not be used
// once that collector is gone.
struct Setup {
    FakeMemoryCounters* counters;
    MemoryCollector collector;
};

Setup make(std::uint64_t total) {
    auto counters = std::make_unique<FakeMemoryCounters>();
    // Taken before the move below, which leaves the unique_ptr empty.
    auto* c = counters.get();
    return {c, MemoryCollector(total, std::move(counters))};
}

// The meminfo figures that feed the categories, in units of K bytes.
Meminfo meminfo(std::uint64_t anon, std::uint64_t shmem, std::uint64_t cached,
                std::uint64_t buffers, std::uint64_t unreclaimable, std::uint64_t zswap,
                std::uint64_t zram) {
    const std::uint64_t K = 1024;
    Meminfo m;
    // The reported total comes from the constructor argument, not from this field: with memTotal 1
    // the cases still expect 400 K.
    m.memTotal = 1;
    m.anonPages = anon * K;
    m.shmem = shmem * K;
    m.cached = cached * K;
    m.buffers = buffers * K;
    m.sUnreclaim = unreclaimable * K;
    m.zswap = zswap * K;
    m.zramCompressed = zram * K;
    return m;
}

} // namespace

TEST(MemoryCollector, FiguresFromMeminfo) {
    const std::uint64_t K = 1024;
    struct Case {
        const char* what;
        Meminfo info;
        std::uint64_t total;
        MemoryStats expected; // total, app, wired, compressed, cached, free
    };
    // Traced for the first case in K: app 150 + 50 = 200, cached 170 + 10 - 50 = 130, compressed
    // 20 + 10 = 30, free 400 - 200 - 100 - 30 = 70. Cached memory is not taken off free, so the
    // categories may add up to more than the total.
    const Case cases[] = {
        // app = anonymous + shared; cached = page cache + buffers - shared; compressed = zswap
        // + zram; free = total - app - wired - compressed
        {"every category",
         meminfo(150, 50, 170, 10, 100, 20, 10),
         400 * K,
         {400 * K, 200 * K, 100 * K, 30 * K, 130 * K, 70 * K}},
        {"shared memory above the caches (tmpfs): no cache, never a wrapped value",
         meminfo(0, 50, 10, 0, 0, 0, 0),
         100 * K,
         {100 * K, 50 * K, 0, 0, 0, 50 * K}},
        {"used above total: free is 0, never a wrapped value",
         meminfo(300, 0, 0, 0, 200, 0, 0),
         400 * K,
         {400 * K, 300 * K, 200 * K, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = make(c.total);
        s.counters->info = c.info;
        MemoryStats r = s.collector.sample();
        EXPECT_EQ(r.total, c.expected.total);
        EXPECT_EQ(r.app, c.expected.app);
        EXPECT_EQ(r.wired, c.expected.wired);
        EXPECT_EQ(r.compressed, c.expected.compressed);
        EXPECT_EQ(r.cached, c.expected.cached);
        EXPECT_EQ(r.free, c.expected.free);
    }

    // Every kind of unreclaimable kernel memory is wired.
    auto s = make(1000 * K);
    // The figures 1, 2, 4 and 8 make each possible sum unique: a result of 11 K, for example,
    // would mean that pageTables was left out.
    Meminfo kernel;
    kernel.sUnreclaim = 1 * K;
    kernel.kernelStack = 2 * K;
    kernel.pageTables = 4 * K;
    kernel.percpu = 8 * K;
    s.counters->info = kernel;
    EXPECT_EQ(s.collector.sample().wired, 15 * K);
}

TEST(MemoryCollector, SwapAndPressure) {
    struct Case {
        const char* what;
        std::uint64_t swapTotal, swapFree;
        std::optional<MemoryPressure> pressure;
        std::uint64_t swapUsed;
        std::int64_t level;
    };
    // Both limits include 10 itself, and the one for all tasks has precedence: {40, 10} meets both
    // and gives 4, while {10, 9.99} just misses the second and gives 2.
    const Case cases[] = {
        {"calm", 4096, 3072, MemoryPressure{0, 0}, 1024, 1},
        {"some tasks stalled 10%: warning", 4096, 4096, MemoryPressure{10, 9.99}, 0, 2},
        {"all tasks stalled 10%: critical", 0, 0, MemoryPressure{40, 10}, 0, 4},
        {"no stall figures: normal", 4096, 0, std::nullopt, 4096, 1},
        {"more free than total: none used", 100, 200, std::nullopt, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = make(1000);
        Meminfo m;
        m.swapTotal = c.swapTotal;
        m.swapFree = c.swapFree;
        s.counters->info = m;
        s.counters->stalls = c.pressure;
        MemoryStats r = s.collector.sample();
        EXPECT_EQ(r.swapTotal, c.swapTotal);
        EXPECT_EQ(r.swapUsed, c.swapUsed);
        EXPECT_EQ(r.pressureLevel, c.level);
    }
}

TEST(MemoryCollector, UnreadableMeminfoLeavesTotalAndPressure) {
    auto s = make(1000);
    // Only the stall figures are set, not info. They are enough for the level: 12.5 is above the
    // warning limit of 10.
    s.counters->stalls = MemoryPressure{12.5, 0};
    MemoryStats r = s.collector.sample();
    EXPECT_EQ(r.app + r.wired + r.compressed + r.cached + r.free, 0u);
    EXPECT_EQ(r.swapTotal + r.swapUsed, 0u);
    EXPECT_EQ(r.total, 1000u);
    EXPECT_EQ(r.pressureLevel, 2);
}
