/*
 * Pins down how strictly text is turned into numbers and how it is cut into pieces. Most tests
 * walk a table of inputs and expected results, where an empty optional means the text is refused.
 * The input is streamed after the expectation so that a failure names its row.
 */
#include "model/TextFields.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vellicor;

TEST(TextFields, SignedDecimalsAsPeopleAndToolsWriteThem) {
    // Both ends of the 64-bit range parse, and one step beyond either is refused rather than
    // wrapped or clamped. The whole text has to be a number, so a leading space or a trailing ".0"
    // refuses it.
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"0", 0},
        {"15", 15},
        {"+3", 3},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\xD9\xA3", std::nullopt}, // an Arabic-Indic digit is not a decimal digit here
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseInt64(text), value) << text;
}

TEST(TextFields, ProcessFolderNames) {
    // Stricter than parseInt64: no sign, no leading zero, and only 1 to 2147483647. Otherwise
    // "012" and "12" would name the same process.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"1", 1},           {"4242", 4242}, {"2147483647", 2147483647},
        {"2147483648", {}}, {"0", {}},      {"012", {}},
        {"-5", {}},         {"+5", {}},     {"12a", {}},
        {"self", {}},       {"", {}},       {"99999999999999999999", {}},
    };
    for (const auto& [name, pid] : cases)
        EXPECT_EQ(parseProcessID(name), pid) << name;
}

TEST(TextFields, FixedDigitsOfDateNames) {
    struct Case {
        std::string_view text;
        std::size_t at, count;
        std::optional<int> value;
    };
    // In "2026-12-17", two digits at offset 5 give 12. Offsets at the end (4 in "2026") or past it
    // (9) yield nothing instead of throwing.
    const Case cases[] = {
        {"2026-12-17", 0, 4, 2026}, {"2026-12-17", 5, 2, 12}, {"2026-12-17", 8, 2, 17},
        {"2026-12-1", 8, 2, {}},  // runs past the end
        {"2026-+2-17", 5, 2, {}}, // a sign is not a digit
        {"20a6", 0, 4, {}},         {"2026", 4, 1, {}},       {"2026", 9, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFixedDigits(c.text, c.at, c.count), c.value) << c.text << " @" << c.at;
}

TEST(TextFields, SplittingAndPathComponents) {
    using Views = std::vector<std::string_view>;
    // Two separators in a row enclose an empty piece, which is kept; nonEmptyLines below drops
    // such pieces.
    EXPECT_EQ(splitOn("a < b <  < c", " < "), (Views{"a", "b", "", "c"}));
    EXPECT_EQ(splitOn("x\t\ty", '\t'), (Views{"x", "", "y"}));
    EXPECT_EQ(nonEmptyLines("one\n\ntwo\n"), (Views{"one", "two"}));
    // Trailing slashes are ignored, but a path made only of slashes yields "/", not an empty name.
    const std::pair<std::string_view, std::string> paths[] = {
        {"/a/b", "b"}, {"/a/b/", "b"}, {"/", "/"}, {"//", "/"}, {"b", "b"}, {"", ""},
    };
    for (const auto& [path, last] : paths)
        EXPECT_EQ(lastPathComponent(path), last) << path;
}
