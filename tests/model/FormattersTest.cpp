/*
 * Pins the exact text the formatters give for sizes, percentages, minutes, rates and paths. Most
 * tests walk a table of inputs and expected texts, chosen on both sides of the points where the
 * unit or the number of decimals changes, and print the input when a row fails. Two more tests
 * feed in values far outside the normal range and switch the process to a locale with a decimal
 * comma, which has to be undone at the end.
 */
#include "model/Formatters.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace vellicor;

namespace {

struct Case {
    double input;
    const char* text;
};

const double KiB = 1024, MiB = 1048576, GiB = 1073741824, TiB = 1099511627776.0;
// The largest double below 1024; it shows whether a formatter rounds up into the next unit.
const double justUnder1024 = std::nextafter(1024.0, 0.0);

} // namespace

TEST(Formatters, Bytes) {
    // Plain bytes lose their fraction towards zero, and negative values are not scaled. The number
    // of decimals is chosen before rounding: 102399 / 1024 is 99.999, which is below 100 and
    // prints as "100.0 KB", while 102400 prints as "100 KB".
    const Case cases[] = {
        {0, "0 B"},
        {justUnder1024, "1023 B"},
        {-1.5, "-1 B"},
        {-0.5, "0 B"},
        {-2048, "-2048 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {102400 - 1, "100.0 KB"},
        {102400, "100 KB"},
        {MiB - 1, "1024 KB"},
        {MiB, "1.0 MB"},
        {5 * TiB, "5.0 TB"},
        {2000 * TiB, "2000 TB"},
        {1.5 * GiB, "1.5 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytes(c.input), c.text) << c.input;
}

TEST(Formatters, BytesCompact) {
    // K has no decimals and halves go to the even digit: 1.5 gives "2K" and so does 2.5. From M
    // on, values below 10 keep one decimal.
    const Case cases[] = {
        {0, "0K"},
        {512, "0K"},
        {1536, "2K"},
        {2560, "2K"},
        {MiB - 1, "1024K"},
        {MiB, "1.0M"},
        {10 * MiB - 1, "10.0M"},
        {10 * MiB, "10M"},
        {GiB - 1, "1024M"},
        {GiB, "1.0G"},
        {-100, "-0K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBytesCompact(c.input), c.text) << c.input;
}

TEST(Formatters, Percent) {
    // Inputs are already percentages, not fractions. Below 10 there is one decimal, so 9.96
    // becomes "10.0%" but 10 becomes "10%".
    const Case cases[] = {{0, "0.0%"},    {9.94, "9.9%"}, {9.96, "10.0%"}, {10, "10%"},
                          {99.5, "100%"}, {250, "250%"},  {-3, "-3.0%"},   {0.5, "0.5%"},
                          {12.5, "12%"},  {13.5, "14%"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPercent(c.input), c.text) << c.input;
}

TEST(Formatters, Minutes) {
    EXPECT_EQ(formatMinutes(std::nullopt), "Calculating\u2026");
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0m"}, {59, "59m"}, {60, "1h 0m"}, {125, "2h 5m"}, {1440, "24h 0m"}, {-5, "-5m"}};
    for (const auto& [m, text] : cases)
        EXPECT_EQ(formatMinutes(m), text) << m;
}

TEST(Formatters, Rate) {
    // Anything under 1024, negative values included, reads as "0 KB/s".
    const Case cases[] = {{-10, "0 KB/s"},    {0, "0 KB/s"},          {justUnder1024, "0 KB/s"},
                          {1024, "1.0 KB/s"}, {MiB - 1, "1024 KB/s"}, {MiB, "1.0 MB/s"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatRate(c.input), c.text) << c.input;
}

TEST(Formatters, ValuesOutsideTheUsualRangeDoNotStopTheProgram) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double beyond the 64-bit range to an integer is undefined in C++; -9.3e18 lies
    // just past the lower limit of about -9.22e18.
    for (double v : {nan, inf, -inf, -1e300, 1e300, -9.3e18, std::numeric_limits<double>::max()}) {
        EXPECT_FALSE(formatBytes(v).empty());
        EXPECT_FALSE(formatBytesCompact(v).empty());
        EXPECT_FALSE(formatPercent(v).empty());
        EXPECT_FALSE(formatRate(v).empty());
    }
    EXPECT_EQ(formatBytes(1e300), formatFixed(1e300 / std::pow(1024.0, 4), 0) + " TB");
    EXPECT_EQ(formatRate(nan), "0 KB/s");
    // The lowest 64-bit value has no positive counterpart, so negating it would overflow.
    EXPECT_EQ(formatMinutes(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808m");
}

// Qt sets the C library's locale from the environment; a comma-decimal locale must not change
// any figure.
TEST(Formatters, CommaDecimalLocaleChangesNothing) {
    auto dir =
        std::filesystem::temp_directory_path() / ("vellicor-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Builds the locale in a private folder, so the test does not need it installed; LOCPATH then
    // points glibc there and has to be set before setlocale.
    std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef could not build de_DE.UTF-8";
    ::setenv("LOCPATH", dir.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NE(set, nullptr);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force

    EXPECT_EQ(formatBytes(1536), "1.5 KB");
    EXPECT_EQ(formatBytesCompact(MiB), "1.0M");
    EXPECT_EQ(formatPercent(9.94), "9.9%");
    EXPECT_EQ(formatRate(MiB), "1.0 MB/s");

    // The locale belongs to the whole process, so later tests would see commas without this.
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
}

TEST(TildePath, WritesTheHomeFolderAsTilde) {
    EXPECT_EQ(abbreviatingWithTilde("/home/u/Projects/app", "/home/u"), "~/Projects/app");
    EXPECT_EQ(abbreviatingWithTilde("/home/u", "/home/u"), "~");
    // "/home/user2" begins with the text "/home/u" but is another folder, so the match has to end
    // at a slash or at the end of the path.
    EXPECT_EQ(abbreviatingWithTilde("/home/user2/app", "/home/u"), "/home/user2/app");
    EXPECT_EQ(abbreviatingWithTilde("/srv/app", "/home/u"), "/srv/app");
}
