/*
 * Pins down the small text helpers that probes use on raw input: number parsing, line splitting
 * and the last part of a path.
 */
#include "sampling/probes/ProbeContext.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(ProbeText, WholeDecimalNumbers) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> int32;
        std::optional<std::uint64_t> uint64;
    };
    // The whole text must be a number, with at most one sign and no spaces. The limits come in
    // pairs: 2147483647 fits int32 and one more does not, and UINT64_MAX is followed by a value
    // one too large, which yields nothing instead of wrapping round. The unsigned parser takes "+"
    // but refuses "-".
    const Case cases[] = {
        {"501", 501, 501},
        {"+501", 501, 501},
        {"-7", -7, std::nullopt},
        {"0", 0, 0},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"--5", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"-2147483648", INT32_MIN, std::nullopt},
        {"18446744073709551615", std::nullopt, UINT64_MAX},
        {"18446744073709551616", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt32(c.text), c.int32) << "'" << c.text << "'";
        EXPECT_EQ(parseUInt64(c.text), c.uint64) << "'" << c.text << "'";
    }
}

TEST(ProbeText, LinesAndPathComponents) {
    using Views = std::vector<std::string_view>;
    EXPECT_EQ(nonEmptyLines("a\n\nb\n"), (Views{"a", "b"}));
    EXPECT_EQ(nonEmptyLines(""), Views{});

    // A trailing slash is ignored, yet "/" alone stays "/" and does not become empty.
    const std::pair<std::string, std::string> components[] = {
        {"/usr/bin/git", "git"}, {"/a/b/", "b"}, {"/", "/"}, {"git", "git"}, {"", ""}};
    for (const auto& [path, last] : components)
        EXPECT_EQ(lastPathComponent(path), last) << path;
}
