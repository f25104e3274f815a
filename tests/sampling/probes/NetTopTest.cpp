#include "sampling/probes/NetTop.h"

#include <deque>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// Hands out the readings it was given, one per call; nothing once they run out.
struct ScriptedTraffic final : ProcessTraffic {
    std::deque<std::optional<TrafficByProcess>> readings;
    std::optional<TrafficByProcess> counters() override {
        if (readings.empty()) return std::nullopt;
        auto r = readings.front();
        readings.pop_front();
        return r;
    }
};

struct Sampling {
    std::shared_ptr<ScriptedTraffic> traffic = std::make_shared<ScriptedTraffic>();
    Time clock = Time{} + std::chrono::seconds(1'700'000'000);
    NetTop netTop{traffic, [this] { return clock; }};

    NetTop::Rates after(double seconds, std::optional<TrafficByProcess> reading) {
        clock += std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
        traffic->readings.push_back(std::move(reading));
        return netTop.sample();
    }
};

} // namespace

TEST(NetTop, RatesAgainstThePreviousCall) {
    Sampling s;
    // The first call only records counters.
    EXPECT_TRUE(
        s.after(0, TrafficByProcess{{1234, {4000, 6000}}, {7, {10, 10}}, {8, {50, 50}}}).empty());
    auto rates = s.after(
        2, TrafficByProcess{{1234, {5000, 7000}}, {7, {10, 10}}, {8, {150, 40}}, {9, {100, 100}}});
    EXPECT_EQ(rates.size(), 2u) << "unchanged and new pids get no rate";
    EXPECT_EQ(rates[1234].inRate, 500);
    EXPECT_EQ(rates[1234].outRate, 500);
    EXPECT_EQ(rates[8].inRate, 50);
    EXPECT_EQ(rates[8].outRate, 0) << "a counter that went down";

    // 0.2 seconds later: the interval counts as half a second.
    rates = s.after(0.2, TrafficByProcess{{1234, {5100, 7000}}});
    EXPECT_EQ(rates[1234].inRate, 200);

    // A clock set back counts as half a second too, never as a negative time.
    rates = s.after(-60, TrafficByProcess{{1234, {5150, 7000}}});
    EXPECT_EQ(rates[1234].inRate, 100);
}

TEST(NetTop, AFailedReadKeepsTheCountersForLater) {
    Sampling s;
    s.after(0, TrafficByProcess{{5, {1000, 0}}});
    EXPECT_TRUE(s.after(5, std::nullopt).empty());
    auto rates = s.after(5, TrafficByProcess{{5, {2000, 0}}});
    EXPECT_EQ(rates[5].inRate, 100) << "measured over both steps";

    // A reading without processes leaves nothing to compare with.
    EXPECT_TRUE(s.after(5, TrafficByProcess{}).empty());
    EXPECT_TRUE(s.after(5, TrafficByProcess{{5, {3000, 0}}}).empty());
}
