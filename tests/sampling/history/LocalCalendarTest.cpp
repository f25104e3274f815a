/*
 * Checks calendar arithmetic against instants that local() builds from wall-clock fields through
 * mktime. The daylight-saving cases therefore need the zone that the test program sets before any
 * test runs. Most of the care goes to days of 23 and 25 hours, where adding a fixed number of
 * seconds misses the wanted local time.
 */
#include "sampling/history/LocalCalendar.h"

#include "tests/sampling/history/HistorySupport.h"

using namespace vellicor;
using namespace vellicor::testing;

TEST(LocalCalendar, DayNamesReadOnlyRealDates) {
    struct Case {
        const char* name;
        std::optional<Time> day;
    } cases[] = {
        {"2026-03-10", local(2026, 3, 10)},
        {"2024-02-29", local(2024, 2, 29)},
        {"2026-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-00-10", std::nullopt},
        {"2026-3-10", std::nullopt},
        {"2026-03-10x", std::nullopt},
        {"notes", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalCalendar::parseDayName(c.name), c.day) << c.name;
    EXPECT_EQ(LocalCalendar::dayName(local(2026, 3, 10, 23, 59, 59)), "2026-03-10");
}

TEST(LocalCalendar, FollowsTheLocalClockAcrossDaylightSavingChanges) {
    // Clocks go forward at 02:00 on 29 March 2026 and back at 03:00 on 25 October 2026.
    EXPECT_EQ(LocalCalendar::addingDays(local(2026, 3, 28, 10, 0), 1), local(2026, 3, 29, 10, 0));
    // Midnight at UTC+1 to midnight at UTC+2 is 24 - 1 = 23 hours; a fixed 24 would land on 01:00
    // of 30 March.
    EXPECT_EQ(*LocalCalendar::addingDays(local(2026, 3, 29), 1) - local(2026, 3, 29),
              std::chrono::hours(23));
    EXPECT_EQ(LocalCalendar::addingDays(local(2026, 3, 10, 10, 0), -30), local(2026, 2, 8, 10, 0));
    // One hour is repeated on this day, so 23:30 lies 24.5 hours after its midnight.
    EXPECT_EQ(LocalCalendar::startOfDay(local(2026, 10, 25, 23, 30)), local(2026, 10, 25));
    EXPECT_EQ(LocalCalendar::startOfMinute(local(2026, 3, 10, 10, 7, 59.5)),
              local(2026, 3, 10, 10, 7));
    EXPECT_EQ(LocalCalendar::startOfHour(local(2026, 3, 10, 10, 59, 59)), local(2026, 3, 10, 10));
    // The repeated hour 02:00-03:00 of 25 October: each half keeps its own start.
    const Time firstTwo = local(2026, 10, 25, 0) + std::chrono::hours(2); // 02:00 summer time
    // local() cannot say which of the two 02:00 is meant, so both are counted in elapsed hours
    // from midnight.
    const Time secondTwo = firstTwo + std::chrono::hours(1);              // 02:00 winter time
    EXPECT_EQ(LocalCalendar::startOfHour(firstTwo + std::chrono::minutes(30)), firstTwo);
    EXPECT_EQ(LocalCalendar::startOfHour(secondTwo + std::chrono::minutes(30)), secondTwo);
}
