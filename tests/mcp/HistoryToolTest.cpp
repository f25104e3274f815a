/*
 * Checks the text of the history report against day files in a temporary data folder. The fixture
 * writes three day files before each of its tests, and some tests then replace, add or remove
 * files to set up a case. Nearly all of them pass a fixed time as now, so the window, and with it
 * the count of readings, is known in advance. Most call the report function directly; the bounds
 * of the hours argument are checked through the general tool call, and the average and maximum
 * text on its own.
 */
#include "mcp/HistoryTool.h"

#include "mcp/McpTools.h"
#include "model/MetricPoint.h"
#include "support/TempDataHome.h"

#include <gtest/gtest.h>

using namespace vellicor;

// The day files hold 2026-03-08 (not JSON), 2026-03-09 from 22:00 and 2026-03-10 up to 00:29.
// The tests run with TZ=UTC and LC_ALL=C (see tests/CMakeLists.txt): local days are UTC days.
namespace {

class HistoryTool : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* day : {"2026-03-08.json", "2026-03-09.json", "2026-03-10.json"})
            home.write(std::string("History/") + day,
                       test::readFixture(std::string("tavry/History/") + day));
    }
    // Dereferences the parse result unchecked, so it is only for literals that are valid ISO 8601
    // times. Being static, it can also serve the member initializer below.
    static Time at(const char* iso) { return *parseISO8601(iso); }

    test::TempDataHome home;
    const Time halfPastMidnight = at("2026-03-10T00:30:00Z");
};

} // namespace

// One hour back from 00:30 is 23:30 of the day before, so the six readings come from two files,
// and the busiest minute lies in the earlier one. The times hold U+202F, a narrow no-break space,
// before PM; a plain space there would not match.
TEST_F(HistoryTool, OneHourAfterMidnightReadsYesterdayToo) {
    EXPECT_EQ(historyText(1, halfPastMidnight),
              "6 minute readings over the last 1h.\n"
              "CPU (0\u20131): avg 0.50, max 0.80 \u2014 busiest minute 3/9/26, 11:45\u202FPM\n"
              "Memory used (0\u20131): avg 0.50, max 0.70\n"
              "Download MB/s: avg 1.00, max 1.00\n"
              "Upload MB/s: avg 0.25, max 1.00\n"
              "Disk write MB/s: avg 0.67, max 2.00\n"
              "Power W: avg 14.00, max 16.00\n"
              "CPU temperature \u00B0C: avg 65.00, max 75.00");
}

// The fourth and fifth cases lie wholly after and wholly before the stored days. In the third, the
// window opens at 22:40 and the 23:45 reading counts although it is later than now, but the file
// of 03-10 adds nothing.
TEST_F(HistoryTool, PeriodsAndCorruptDays) {
    const std::tuple<std::int64_t, Time, std::string> cases[] = {
        {2, halfPastMidnight, "7 minute readings over the last 2h.\n"},
        {48, halfPastMidnight, "8 minute readings over the last 48h.\n"},         // 03-08 skipped
        {1, at("2026-03-09T23:40:00Z"), "4 minute readings over the last 1h.\n"}, // no upper bound
        {1, at("2026-03-11T12:00:00Z"), "No history for that period yet."},
        {1, at("2026-03-07T12:00:00Z"), "No history for that period yet."},
    };
    for (const auto& [hours, when, start] : cases)
        EXPECT_EQ(historyText(hours, when).substr(0, start.size()), start) << hours;
    // The longer window reaches back to the 22:00 reading, which takes the place of 23:45 as the
    // busiest minute.
    EXPECT_NE(historyText(48, halfPastMidnight).find("busiest minute 3/9/26, 10:00\u202FPM"),
              std::string::npos);
}

// The first point, at 00:00, is complete, but the second lacks `diskWrite`, and the whole file is
// dropped with it. The three readings left are those of 03-09 from 23:30 on.
TEST_F(HistoryTool, ADayWithABadPointContributesNothing) {
    home.write("History/2026-03-10.json",
               R"([{"date":1773100800,"cpu":0.3,"memory":0.5,"netIn":0,"netOut":0,"diskWrite":0},
                   {"date":1773101700,"cpu":0.8,"memory":0.7,"netIn":0,"netOut":0}])");
    // The expected text is exactly 35 characters long; a change to it needs a new length here.
    EXPECT_EQ(historyText(1, halfPastMidnight).substr(0, 35),
              "3 minute readings over the last 1h.");
    // Valid JSON that is an object and not an array is dropped in the same way.
    home.write("History/2026-03-10.json", R"({"date":1773100800})");
    EXPECT_EQ(historyText(1, halfPastMidnight).substr(0, 35),
              "3 minute readings over the last 1h.");
}

TEST_F(HistoryTool, ReadingsWithoutPowerShowNotAvailable) {
    std::vector<MetricPoint> points(2);
    points[0].date = at("2026-03-10T00:10:00Z");
    points[0].cpu = 0.25;
    points[1].date = at("2026-03-10T00:20:00Z");
    points[1].cpu = 0.75;
    points[1].cpuTemp = 40.5;
    // Without this file only the two points above fall in the window, which makes the averages
    // easy to work out: (0.25 + 0.75) / 2 is 0.50.
    std::filesystem::remove(home.sharedFolder() / "History" / "2026-03-09.json");
    home.write("History/2026-03-10.json", *encodeJson(points, DateForm::secondsSince1970));
    auto text = historyText(1, halfPastMidnight);
    EXPECT_NE(text.find("\nCPU (0\u20131): avg 0.50, max 0.75 \u2014 busiest minute 3/10/26, "
                        "12:20\u202FAM\n"),
              std::string::npos);
    EXPECT_NE(text.find("\nPower W: n/a\n"), std::string::npos) << text;
    // Only one point has a temperature, and the average is taken over that one: 40.50, not 20.25.
    EXPECT_NE(text.find("\nCPU temperature \u00B0C: avg 40.50, max 40.50"), std::string::npos);
}

// 8760 hours are 365 days, so the window opens at 2025-03-10 00:30. The eight readings of the
// fixture and the one at 00:31 make nine.
TEST_F(HistoryTool, AYearReadsEveryDayFileOfTheYear) {
    home.write("History/2025-03-10.json", R"([{"date":1741566660,"cpu":0.1,"memory":0.1,
        "netIn":0,"netOut":0,"diskWrite":0}])"); // 2025-03-10 00:31, inside the year
    home.write("History/2025-03-09.json", R"([{"date":1741566000,"cpu":0.1,"memory":0.1,
        "netIn":0,"netOut":0,"diskWrite":0}])"); // 2025-03-10 00:20 in a file not read
    EXPECT_EQ(historyText(8760, halfPastMidnight).substr(0, 9), "9 minute ");
}

TEST(HistoryToolFolder, NoFolderAtAll) {
    test::TempDataHome home;
    EXPECT_EQ(historyText(24, now()), "No history for that period yet.");
    // The folder is there after the call although this test wrote no day file.
    EXPECT_TRUE(std::filesystem::is_directory(home.sharedFolder() / "History"));
}

// Whole numbers are pulled into 1 to 8760, and 2.0 counts as whole. A missing value, a fraction or
// a string falls back to 24 and is not rounded or parsed.
TEST_F(HistoryTool, HoursArgumentIsBounded) {
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), "over the last 24h."},   {{{"hours", 0}}, "over the last 1h."},
        {{{"hours", -3}}, "over the last 1h."},   {{{"hours", 100000}}, "over the last 8760h."},
        {{{"hours", 2.0}}, "over the last 2h."},  {{{"hours", 2.5}}, "over the last 24h."},
        {{{"hours", "2"}}, "over the last 24h."},
    };
    for (const auto& [args, period] : cases)
        EXPECT_NE(callTool("history", args, halfPastMidnight).find(period), std::string::npos)
            << args.dump();
}

TEST(HistoryStats, StatsText) {
    EXPECT_EQ(statsText({}), "n/a");
    EXPECT_EQ(statsText({1.0}), "avg 1.00, max 1.00");
    // The sum 0.625 over three values is 0.2083, shown as 0.21; the zero counts as a reading.
    EXPECT_EQ(statsText({0.125, 0.5, 0.0}), "avg 0.21, max 0.50");
}
