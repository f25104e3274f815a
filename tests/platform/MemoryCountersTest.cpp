#include "platform/MemoryCounters.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(MemoryCounters, MapsMeminfoOntoPageCategories) {
    LinuxMemoryCounters counters(fixtures + "machine");
    VMStatistics expected;
    expected.pageSize = 1024;
    expected.internalPages = 9496 + 13440; // AnonPages + Shmem
    expected.purgeablePages = 0;
    expected.wirePages = 30292 + 2888 + 1644 + 2880; // SUnreclaim, KernelStack, PageTables, Percpu
    expected.compressorPages = 100 + 2048000 / 1024; // Zswap + zram compressed bytes
    expected.externalPages = 789728 + 7980 - 13440;  // Cached + Buffers - Shmem
    EXPECT_EQ(counters.vmStatistics(), expected);
    EXPECT_EQ(counters.swapUsage(), (SwapUsage{2097148ULL * 1024, (2097148ULL - 1048576) * 1024}));

    // Shmem above the caches (a tmpfs-heavy machine) must not wrap the external figure.
    auto odd = vmStatisticsFromMeminfo("MemTotal: 100 kB\nCached: 10 kB\nShmem: 50 kB\n", 0);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->externalPages, 0u);
    EXPECT_FALSE(vmStatisticsFromMeminfo("not meminfo", 0));
    EXPECT_FALSE(swapUsageFromMeminfo("MemTotal: 100 kB\n"));

    LinuxMemoryCounters missing(fixtures + "no-such-root");
    EXPECT_FALSE(missing.vmStatistics());
    EXPECT_FALSE(missing.swapUsage());
}
