/*
 * Checks times shown in a locale's style and ISO 8601 dates written and parsed in UTC, up to the
 * limits of a Time, which counts signed 64-bit nanoseconds from 1970. Localized formatting follows
 * ICU's process-wide default zone and locale. Tests that change those first create a
 * test::IcuDefaults, which puts the earlier values back when its scope ends.
 */
#include "model/Time.h"

#include "support/IcuDefaults.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unicode/locid.h>
#include <unicode/timezone.h>

using namespace vellicor;

TEST(Time, FormatLocalizedFollowsLocaleAndZone) {
    // Has to come before the defaults are changed, or the changed values would be the ones
    // restored.
    const test::IcuDefaults restored;
    UErrorCode status = U_ZERO_ERROR;
    // adoptDefault takes ownership of the new zone, so it must not be deleted here.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    const Time t = timeFromSecondsSince1970(1797501696); // 2026-12-17 10:01:36 UTC
    // The space before AM is U+202F, a narrow no-break space; an ordinary space would not match. A
    // style of none leaves that half out.
    const std::tuple<const char*, DateStyle, DateStyle, std::string> cases[] = {
        {"en_US_POSIX", DateStyle::none, DateStyle::mediumStyle, "10:01:36\u202FAM"},
        {"en_US", DateStyle::shortStyle, DateStyle::shortStyle, "12/17/26, 10:01\u202FAM"},
        {"de_DE", DateStyle::none, DateStyle::mediumStyle, "10:01:36"},
        {"de_DE", DateStyle::shortStyle, DateStyle::shortStyle, "17.12.26, 10:01"},
    };
    for (const auto& [locale, date, time, text] : cases) {
        icu::Locale::setDefault(icu::Locale(locale), status);
        EXPECT_EQ(formatLocalized(t, date, time), text) << locale;
    }
}

TEST(Time, IcuDefaultsAreBackAfterATestThatSetsItsOwn) {
    // createDefault returns a copy that the caller owns, hence the unique_ptr.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const icu::Locale locale = icu::Locale::getDefault();
    {
        const test::IcuDefaults restored;
        UErrorCode status = U_ZERO_ERROR;
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
    }
    const std::unique_ptr<icu::TimeZone> now(icu::TimeZone::createDefault());
    // Compares the zones by value, since the two pointers are separate copies.
    EXPECT_TRUE(*now == *zone);
    EXPECT_EQ(icu::Locale::getDefault(), locale);
}

TEST(Time, WritesUtcDatesInWholeSeconds) {
    using std::chrono::nanoseconds;
    // Fractions round down, not toward zero. The earliest Time is -9223372036.854775808 seconds,
    // which becomes -9223372037 and so ends in :43; cutting the fraction off would give :44.
    const std::pair<Time, const char*> cases[] = {
        {timeFromSecondsSince1970(1797501696.9), "2026-12-17T10:01:36Z"},
        {Time{}, "1970-01-01T00:00:00Z"},
        {Time{nanoseconds(-1)}, "1969-12-31T23:59:59Z"}, // rounds down, before 1970 too
        {timeFromSecondsSince1970(1709164800), "2024-02-29T00:00:00Z"},
        {Time{nanoseconds(INT64_MAX)}, "2262-04-11T23:47:16Z"},
        {Time{nanoseconds(INT64_MIN)}, "1677-09-21T00:12:43Z"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(formatISO8601(time), text);
}

TEST(Time, ParsesOnlyDatesATimeCanHold) {
    using std::chrono::nanoseconds;
    const Time latest{nanoseconds(INT64_MAX)};
    const Time earliest{nanoseconds(INT64_MIN)};
    // The range check includes the fraction: .854775807 is the last nanosecond that fits, and
    // .854775808 is refused. Second 60 counts as the start of the next minute, so 10:01:60 equals
    // 10:02:00, 24 seconds after 10:01:36. At 23:59:60 that would fall on the next day, so it is
    // refused. The '/' in one row is the character just below '0'.
    const std::pair<const char*, std::optional<Time>> cases[] = {
        {"2026-12-17T10:01:36Z", timeFromSecondsSince1970(1797501696)},
        {"1970-01-01T00:00:00.5Z", Time{nanoseconds(500'000'000)}},
        {"2262-04-11T23:47:16.854775807Z", latest},
        {"2262-04-11T23:47:16.854775808Z", std::nullopt},
        {"2262-04-11T23:47:17Z", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt}, // once wrapped around to a date long past
        {"1677-09-21T00:12:43.145224192Z", earliest},
        {"1677-09-21T00:12:43.145224191Z", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2026-02-30T10:00:00Z", std::nullopt},
        {"2023-02-29T10:00:00Z", std::nullopt},
        {"2024-02-29T10:00:00Z", timeFromSecondsSince1970(1709200800)},
        {"1900-02-29T10:00:00Z", std::nullopt},                         // not a leap year
        {"1960-03-01T00:00:00Z", timeFromSecondsSince1970(-310435200)}, // before 1970
        {"2026-12-17T10:01:60Z", timeFromSecondsSince1970(1797501720)}, // a leap second
        {"2026-12-31T23:59:60Z", std::nullopt}, // one that would move the date
        {"2026-12-17T24:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"+026-12-17T10:01:36Z", std::nullopt}, // only digits in a digit field
        {"2026-12-1xT10:01:36Z", std::nullopt},
        {"2026-12-17T10:-1:36Z", std::nullopt},
        {"2026-12-17T10:01:3/Z", std::nullopt},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(parseISO8601(text), time) << text;
}
