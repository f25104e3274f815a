/*
 * Checks that the raw words of the settings enumerations convert back to the same values, and
 * spot-checks the theme table.
 */
#include "model/AppTheme.h"
#include "sampling/settings/MenuMetric.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(SettingsEnums, RawValuesRoundTripAndUnknownWordsGiveNone) {
    // Looping over the full lists means a value added there is checked without touching this test.
    for (MenuMetric m : allMenuMetrics)
        EXPECT_EQ(menuMetricFromRaw(rawValue(m)), m);
    for (MenuStyle s : allMenuStyles)
        EXPECT_EQ(menuStyleFromRaw(rawValue(s)), s);
    for (AppTheme t : allAppThemes)
        EXPECT_EQ(appThemeFromRaw(rawValue(t)), t);
    EXPECT_FALSE(menuMetricFromRaw("CPU"));
    EXPECT_FALSE(menuStyleFromRaw("Graph"));
    EXPECT_FALSE(appThemeFromRaw(""));
    EXPECT_EQ(rawValue(MenuMetric::temperature), "temperature");
}

TEST(SettingsEnums, ThemeTable) {
    EXPECT_EQ(displayName(AppTheme::champagne), "Champagne");
    EXPECT_EQ(accentColor(AppTheme::neon), (RGB{1.0, 0.25, 0.7}));
    EXPECT_EQ(backgroundColor(AppTheme::paper), (RGB{0.97, 0.97, 0.96}));
    // The system theme has no background colour of its own, so callers must handle an empty
    // result.
    EXPECT_FALSE(backgroundColor(AppTheme::system));
    EXPECT_TRUE(isMonospaced(AppTheme::amber));
    EXPECT_FALSE(isMonospaced(AppTheme::midnight));
}
