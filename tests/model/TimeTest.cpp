#include "model/Time.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

using namespace vellicor;

TEST(Time, FormatLocalizedFollowsLocaleAndZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    const Time t = timeFromSecondsSince1970(1797501696); // 2026-12-17 10:01:36 UTC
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
