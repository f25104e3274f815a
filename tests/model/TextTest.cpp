#include "model/Text.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(Text, SanitizeReplacesEachIllFormedSequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},           // valid two-byte
        {"a\xFFz", "a\xEF\xBF\xBDz"},             // stray byte
        {"\xC3", "\xEF\xBF\xBD"},                 // truncated at the end
        {"\xE2\x82", "\xEF\xBF\xBD"},             // truncated three-byte: one subpart
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},         // NUL is valid text
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(sanitizeUtf8(in), out);
        EXPECT_TRUE(isValidUtf8(sanitizeUtf8(in)));
    }
}

TEST(Text, EqualityIsCanonicalEquivalence) {
    EXPECT_TRUE(textEquals("caf\xC3\xA9", "cafe\xCC\x81")); // é composed and decomposed
    EXPECT_TRUE(textEquals("", ""));
    EXPECT_FALSE(textEquals("cafe", "caf\xC3\xA9"));
    EXPECT_FALSE(textEquals("Safari", "safari"));
}

TEST(Text, LocalizedCaseInsensitiveCompare) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("A", "a"), 0);
    EXPECT_LT(localizedCaseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_GT(localizedCaseInsensitiveCompare("zed", "Alpha"), 0);
}

TEST(Text, GraphemeCount) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"caf\xC3\xA9", 4},
        {"cafe\xCC\x81", 4},                     // combining accent
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1}, // thumbs up, skin tone
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},         // two CJK characters
        {"\r\n", 1},
    };
    for (const auto& [text, n] : cases)
        EXPECT_EQ(graphemeCount(text), n) << text;
}

TEST(Text, GraphemePrefixNeverSplitsACharacter) {
    struct Case {
        std::string text;
        size_t count;
        std::string prefix;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"ab", 5, "ab"},
        {"a\r\nb", 2, "a\r\n"},
        {"cafe\xCC\x81s", 4, "cafe\xCC\x81"}, // the accent stays with its letter
        {"x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDy", 2, "x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemePrefix(c.text, c.count), c.prefix) << c.text;
        EXPECT_EQ(graphemeCount(graphemePrefix(c.text, c.count)),
                  std::min(c.count, graphemeCount(c.text)));
    }
}
