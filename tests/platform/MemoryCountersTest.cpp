/*
 * Checks machine-wide memory figures read from saved system folders, and the text parsers behind
 * them. The first test points the reader at a fixture root and compares the whole result; the
 * second hands pressure text straight to its parser. Where the figures are missing, both expect an
 * empty optional, so that "not known" stays distinct from zero.
 */
#include "platform/MemoryCounters.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(MemoryCounters, ReadsMeminfoZramAndPressure) {
    Meminfo machine;
    // The figures are in kB and the struct holds bytes. 24682116 * 1024 is about 25.3 billion,
    // more than a 32-bit int can hold, so the product is made in unsigned long long.
    machine.memTotal = 24682116ULL * 1024;
    machine.anonPages = 9496 * 1024;
    machine.shmem = 13440 * 1024;
    machine.cached = 789728 * 1024;
    machine.buffers = 7980 * 1024;
    machine.sUnreclaim = 30292 * 1024;
    machine.kernelStack = 2888 * 1024;
    machine.pageTables = 1644 * 1024;
    machine.percpu = 2880 * 1024;
    machine.zswap = 100 * 1024;
    machine.swapTotal = 2097148ULL * 1024;
    machine.swapFree = 1048576ULL * 1024;
    machine.zramCompressed = 2048000; // the second figure of zram0's mm_stat

    // An older kernel: no Percpu or Zswap lines, no zram, no pressure stall information.
    Meminfo board;
    board.memTotal = 3999784ULL * 1024;
    board.anonPages = 164064 * 1024;
    board.shmem = 30384 * 1024;
    board.cached = 285356 * 1024;
    board.buffers = 19440 * 1024;
    board.sUnreclaim = 28420 * 1024;
    board.kernelStack = 2496 * 1024;
    board.pageTables = 4064 * 1024;
    board.swapTotal = 102396 * 1024;
    board.swapFree = 102396 * 1024;

    struct Case {
        const char* root;
        std::optional<Meminfo> meminfo;
        std::optional<MemoryPressure> pressure;
    };
    // The two readings are independent: a root may have meminfo and still give no pressure, as
    // "arm-cpu" does.
    const Case cases[] = {
        {"machine", machine, MemoryPressure{12.5, 0}},
        {"arm-cpu", board, std::nullopt},
        {"no-such-root", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        LinuxMemoryCounters counters(fixtures + c.root);
        EXPECT_EQ(counters.meminfo(), c.meminfo);
        EXPECT_EQ(counters.pressure(), c.pressure);
    }
    // Without a numeric MemTotal there is no result at all: the first text has no such line, the
    // second has a word in place of the number.
    EXPECT_FALSE(parseMeminfo("not meminfo"));
    EXPECT_FALSE(parseMeminfo("MemTotal: lots\n"));
}

TEST(MemoryCounters, PressureStallLines) {
    struct Case {
        const char* text;
        std::optional<MemoryPressure> pressure;
    };
    // Only the avg10 figures count: 40.00 from "some" and 10.00 from "full". A missing "full" line
    // reads as 0, but a "some" line without avg10 gives no value.
    const Case cases[] = {
        {"some avg10=40.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=10.00 avg60=0 avg300=0 "
         "total=0\n",
         MemoryPressure{40, 10}},
        {"some avg10=9.99 avg60=1.00 avg300=0.00 total=7\n", MemoryPressure{9.99, 0}},
        {"some avg60=1.00\nfull total=0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMemoryPressure(c.text), c.pressure) << c.text;
}
