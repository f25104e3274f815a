#include "sampling/probes/NetTop.h"

#include "platform/FileSystem.h"

#include <deque>
#include <gtest/gtest.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const fs::path tools = fs::path(VELLICOR_FIXTURES) / "tools";

// Hands out the reports it was given, one per call; nothing once they run out.
struct ScriptedTraffic final : ProcessTraffic {
    std::deque<std::optional<std::string>> reports;
    std::optional<std::string> report() override {
        if (reports.empty()) return std::nullopt;
        auto r = reports.front();
        reports.pop_front();
        return r;
    }
};

std::string lines(const std::vector<std::string>& records) {
    std::string text = "time,,bytes_in,bytes_out,\n";
    for (const auto& r : records)
        text += r + "\n";
    return text;
}

struct Sampling {
    ScriptedTraffic traffic;
    Time clock = Time{} + std::chrono::seconds(1'700'000'000);
    NetTop netTop{traffic, [this] { return clock; }};

    NetTop::Rates after(double seconds, std::optional<std::string> report) {
        clock += std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
        traffic.reports.push_back(std::move(report));
        return netTop.sample();
    }
};

} // namespace

TEST(NetTop, ParsesCounterLines) {
    using Counters = NetTop::Counters;
    struct Case {
        const char* file;
        Counters expected;
    };
    const Case cases[] = {
        // names with blanks and dots: the pid is after the last dot; further fields ignored
        {"nettop.txt", {{1234, {5000, 7000}}, {2001, {100, 200}}, {3001, {0, 0}}}},
        // lines with too few fields, no dot, an empty or non-numeric pid, empty, negative or
        // oversized byte counts are skipped; a later line of a pid replaces an earlier one
        {"nettop-bad.txt", {{15, {1, 2}}, {16, {5, 5}}}},
        // the first line is a header, whatever it holds
        {"nettop-one-line.txt", {}},
        {"docker-stats-errors.txt", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetTop::parseCounters(readFile(tools / c.file).value_or("")), c.expected)
            << c.file;
}

TEST(NetTop, RatesAgainstThePreviousCall) {
    Sampling s;
    // The first call only records counters.
    EXPECT_TRUE(
        s.after(0, lines({"Web Browser.1234,4000,6000", "calm.7,10,10", "mixed.8,50,50"})).empty());
    auto rates = s.after(2, lines({"Web Browser.1234,5000,7000", "calm.7,10,10", "mixed.8,150,40",
                                   "new.9,100,100"}));
    EXPECT_EQ(rates.size(), 2u) << "unchanged and new pids get no rate";
    EXPECT_EQ(rates[1234].inRate, 500);
    EXPECT_EQ(rates[1234].outRate, 500);
    EXPECT_EQ(rates[8].inRate, 50);
    EXPECT_EQ(rates[8].outRate, 0) << "a counter that went down";

    // 0.2 seconds later: the interval counts as half a second.
    rates = s.after(0.2, lines({"Web Browser.1234,5100,7000"}));
    EXPECT_EQ(rates[1234].inRate, 200);
}

TEST(NetTop, AFailedReadKeepsTheCountersForLater) {
    Sampling s;
    s.after(0, lines({"curl.5,1000,0"}));
    EXPECT_TRUE(s.after(5, std::nullopt).empty());
    auto rates = s.after(5, lines({"curl.5,2000,0"}));
    EXPECT_EQ(rates[5].inRate, 100) << "measured over both steps";

    // A report without a readable line leaves nothing to compare with.
    EXPECT_TRUE(s.after(5, lines({"garbage"})).empty());
    EXPECT_TRUE(s.after(5, lines({"curl.5,3000,0"})).empty());
}
