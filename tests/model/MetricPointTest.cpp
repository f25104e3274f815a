/*
 * Checks how a history point is made, merged and stored. A point is taken from a snapshot, several
 * points are averaged into one, and points go through JSON with dates as seconds since 1970. The
 * recurring concern is the optional figures, which must stay absent instead of turning into zero
 * at each of these steps.
 */
#include "model/MetricPoint.h"

#include "model/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace vellicor;

namespace {

// Gives a CPU load of 0.2 + 0.1 = 0.3 and used memory of 100 + 50 + 100 = 250 out of 1000, a share
// of 0.25.
Snapshot reading() {
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.2;
    s.cpu.system = 0.1;
    s.memory.total = 1000;
    s.memory.app = 100;
    s.memory.wired = 50;
    s.memory.compressed = 100;
    s.network.inRate = 10;
    s.network.outRate = 20;
    s.disk.readRate = 30;
    s.disk.writeRate = 40;
    return s;
}

MetricPoint point(double cpu, std::optional<double> battery, std::uint64_t used = 0) {
    MetricPoint p;
    p.cpu = cpu;
    p.battery = battery;
    p.memoryUsed = used;
    return p;
}

} // namespace

TEST(MetricPoint, FromSnapshot) {
    Snapshot s = reading();
    MetricPoint p = MetricPoint::from(s);
    EXPECT_EQ(p.date, s.date);
    // Compared with tolerance because 0.2 + 0.1 is not exactly 0.3 in doubles.
    EXPECT_DOUBLE_EQ(p.cpu, 0.3);
    EXPECT_DOUBLE_EQ(p.memory, 0.25);
    EXPECT_EQ(p.memoryUsed, 250u);
    EXPECT_EQ(p.gpu, 0);
    EXPECT_EQ(p.netIn, 10);
    EXPECT_EQ(p.netOut, 20);
    EXPECT_EQ(p.diskRead, 30);
    EXPECT_EQ(p.diskWrite, 40);
    EXPECT_FALSE(p.power || p.battery || p.cpuTemp);

    // The load now adds up to 1.2, and the zero total would make the memory share a division by
    // zero.
    s.cpu.user = 0.7;
    s.cpu.system = 0.5;
    s.memory.total = 0;
    s.gpu = GPUStats{"gpu", 0.4, 0, 0, 0};
    s.battery = BatteryStats{};
    s.battery->percent = 0.6;
    s.sensors.cpuTemperature = 61;
    p = MetricPoint::from(s);
    EXPECT_EQ(p.cpu, 1.0);         // capped
    EXPECT_EQ(p.memory, 0.0);      // no total
    EXPECT_EQ(p.memoryUsed, 250u); // still carried
    EXPECT_EQ(p.gpu, 0.4);
    EXPECT_FALSE(p.power); // battery without system power
    EXPECT_EQ(p.battery, 0.6);
    EXPECT_EQ(p.cpuTemp, 61);
}

TEST(MetricPoint, AggregateAveragesAndKeepsOptionalsToThoseThatHaveThem) {
    Time t = timeFromSecondsSince1970(1800000000);
    // The CPU mean is 1.8 / 3 = 0.6, but the battery mean counts just the one point that has a
    // battery.
    auto r = MetricPoint::aggregate(
        t, {point(0.3, std::nullopt, 3), point(0.6, 0.9, 4), point(0.9, std::nullopt, 4)});
    EXPECT_EQ(r.date, t);
    EXPECT_DOUBLE_EQ(r.cpu, 0.6);
    EXPECT_EQ(r.battery, 0.9); // not a third of it
    EXPECT_FALSE(r.cpuTemp);
    EXPECT_EQ(r.memoryUsed, 3u); // 11 / 3 with the fraction dropped
    EXPECT_FALSE(Json::parse(*encodeJson(r, DateForm::secondsSince1970)).contains("cpuTemp"));

    // With no points there is nothing to divide by; the result is zeros and absent optionals.
    auto none = MetricPoint::aggregate(t, {});
    EXPECT_EQ(none.cpu, 0);
    EXPECT_EQ(none.memoryUsed, 0u);
    EXPECT_FALSE(none.power || none.battery || none.cpuTemp);
}

TEST(MetricPoint, HistoryJsonUsesSecondsSince1970AndRequiresTheNineFigures) {
    MetricPoint p = point(0.5, 0.25, 77);
    p.date = timeFromSecondsSince1970(1800000060);
    Json j = Json::parse(*encodeJson(p, DateForm::secondsSince1970));
    EXPECT_EQ(j["date"], 1800000060.0);
    EXPECT_EQ(j.size(), 10u); // nine figures, the date and battery
    auto back = decodeJson<MetricPoint>(j.dump(), DateForm::secondsSince1970);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
    // The same text decoded a moment ago, so the missing key alone makes it fail.
    j.erase("diskWrite");
    EXPECT_FALSE(decodeJson<MetricPoint>(j.dump(), DateForm::secondsSince1970));
}

// A day file reads back as written: unrounded figures, the optional figures present or not,
// minus zero with its sign, any number of points.
TEST(MetricPoint, DayFilesReadBackExactly) {
    // A fixed seed, so a failure comes back with the same figures on the next run.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<MetricPoint> points;
    for (int minute = 0; minute < 200; ++minute) {
        MetricPoint p;
        p.date = timeFromSecondsSince1970(1773136800 + 60 * minute);
        p.cpu = unit(rng);
        p.memory = unit(rng);
        // Uses all 64 bits; a value above 2^53 would lose digits if it went through a double.
        p.memoryUsed = rng();
        p.gpu = minute % 7 ? 0 : unit(rng);
        p.netIn = 1e6 * unit(rng);
        p.netOut = -0.0; // written as "-0.0": keeps its sign
        p.diskRead = 1e9 * unit(rng);
        p.diskWrite = 0;
        // Testing by 2, 3 and 5 gives every mix of present and absent: minute 0 has none of the
        // three, minute 1 has all, and minute 2 lacks just the power.
        if (minute % 2) p.power = 30 * unit(rng);
        if (minute % 3) p.cpuTemp = 40 + 50 * unit(rng);
        if (minute % 5) p.battery = unit(rng);
        points.push_back(p);
    }
    for (const auto& written : {std::vector<MetricPoint>{}, points}) {
        const auto text = encodeJson(written, DateForm::secondsSince1970);
        ASSERT_TRUE(text);
        const auto read = decodeJson<std::vector<MetricPoint>>(*text, DateForm::secondsSince1970);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, written);
        // Zero and minus zero compare equal, so the comparison above cannot notice a lost sign.
        for (std::size_t i = 0; i < read->size(); ++i)
            EXPECT_TRUE(std::signbit((*read)[i].netOut));
    }
}
