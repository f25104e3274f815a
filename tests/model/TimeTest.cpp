#include "model/Time.h"

#include "support/IcuDefaults.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>

using namespace vellicor;

TEST(Time, FormatLocalizedFollowsLocaleAndZone) {
    const test::IcuDefaults restored;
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

TEST(Time, IcuDefaultsAreBackAfterATestThatSetsItsOwn) {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    const icu::Locale locale = icu::Locale::getDefault();
    {
        const test::IcuDefaults restored;
        UErrorCode status = U_ZERO_ERROR;
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
    }
    const std::unique_ptr<icu::TimeZone> now(icu::TimeZone::createDefault());
    EXPECT_TRUE(*now == *zone);
    EXPECT_EQ(icu::Locale::getDefault(), locale);
}
