/*
 * Checks UTF-8 repair and validation, comparison, counting and cutting by user-perceived
 * characters, caseless search, and the replacement of control characters. Inputs outside ASCII are
 * spelled as byte escapes, so the exact encoding under test does not depend on an editor or on
 * normalization. Where text is returned, it is compared byte for byte.
 */
#include "model/Text.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(Text, SanitizeReplacesEachIllFormedSequence) {
    // The replacement character U+FFFD is EF BF BD. E2 82 could begin a valid character, so the
    // pair gets one replacement; C0 can begin none, so C0 AF gets two. ED may not be followed by
    // A0, which makes three for the surrogate. The NUL row passes its length, since a plain
    // literal would end at the NUL.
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

// ASCII is passed over eight bytes at a time: a bad byte is seen wherever it stands.
TEST(Text, ValidityWhereverTheFirstNonAsciiByteStands) {
    // The positions run from before the first letter to after the last, covering whole eight-byte
    // blocks and the shorter tail. A lone C3 is wrong both before an 'a' and at the very end.
    for (std::size_t at = 0; at <= 20; ++at) {
        std::string text(20, 'a');
        EXPECT_TRUE(isValidUtf8(std::string(text).insert(at, "\xC3\xA9"))) << at;
        EXPECT_FALSE(isValidUtf8(std::string(text).insert(at, "\xFF"))) << at;
        EXPECT_FALSE(isValidUtf8(std::string(text).insert(at, "\xC3"))) << at;
    }
}

TEST(Text, EqualityIsCanonicalEquivalence) {
    // The bytes differ, C3 A9 against 65 CC 81, yet both spell the same character. Case still
    // counts, as the last check shows.
    EXPECT_TRUE(textEquals("caf\xC3\xA9", "cafe\xCC\x81")); // é composed and decomposed
    EXPECT_TRUE(textEquals("", ""));
    EXPECT_FALSE(textEquals("cafe", "caf\xC3\xA9"));
    EXPECT_FALSE(textEquals("Safari", "safari"));
}

TEST(Text, LocalizedCaseInsensitiveCompare) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("A", "a"), 0);
    // Plain byte order would put "Banana" first, since 'B' is 0x42 and 'a' is 0x61. Only the sign
    // of the result is relied on.
    EXPECT_LT(localizedCaseInsensitiveCompare("apple", "Banana"), 0);
    EXPECT_GT(localizedCaseInsensitiveCompare("zed", "Alpha"), 0);
}

TEST(Text, GraphemeCount) {
    // Neither bytes nor code points are counted: "cafe" with a combining accent is six bytes and
    // five code points, but four characters.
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

TEST(Text, GraphemePrefixKeepsWholeCharacters) {
    // A limit beyond the end returns the whole text. In "a\r\nb" a limit of 2 keeps three bytes,
    // because CR LF counts as one character.
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {"abcdef", 3, "abc"},
        {"ab", 5, "ab"},
        {"abc", 0, ""},
        {"a\r\nb", 2, "a\r\n"},
        {"cafe\xCC\x81s", 4, "cafe\xCC\x81"}, // accent stays on its e
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx", 1, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}, // emoji
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const auto& [text, n, prefix] : cases)
        EXPECT_EQ(graphemePrefix(text, n), prefix) << text;
}

TEST(Text, CaseInsensitiveContains) {
    // Some literals are split because a hex escape takes in every hex digit that follows: the "e"
    // after \x9F would become part of the escape. An empty needle is found nowhere, unlike with
    // std::string::find.
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"Google Chrome Helper", "chrome", true},
        {"node", "NODE", true},
        {"Stra\xC3\x9F"
         "e",
         "STRASSE", true}, // full folding: ß is ss
        {"\xC3\x89"
         "diteur",
         "\xC3\xA9"
         "dit",
         true}, // É and é
        {"python3", "ruby", false},
        {"abc", "", false},
    };
    for (const auto& [text, needle, found] : cases) {
        EXPECT_EQ(caseInsensitiveContains(text, needle), found) << text << " / " << needle;
        // The prepared search has to agree with the one-call function on each row.
        EXPECT_EQ(CaseInsensitiveSearch(needle).foundIn(text), found) << text << " / " << needle;
    }
}

TEST(Text, OneSearchServesManyTexts) {
    const CaseInsensitiveSearch search("STRASSE");
    EXPECT_TRUE(search.foundIn("Stra\xC3\x9F"
                               "e"));
    EXPECT_TRUE(search.foundIn("strasse 5"));
    EXPECT_FALSE(search.foundIn("Strand"));
    EXPECT_FALSE(search.foundIn(""));
    EXPECT_TRUE(search.foundIn("STRASSE")); // the search itself is unchanged by its uses
}

TEST(Text, ControlCharactersAreReplaced) {
    // Each control character becomes one U+FFFD, tabs and line breaks included, and what follows
    // an escape stays as ordinary text. C2 9B is two bytes but one character, so it gets one
    // replacement. The no-break space C2 A0 lies just past the control range and is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name", "plain name"},
        {"evil\x1b[2Jname", "evil\uFFFD[2Jname"},
        {"a\tb\nc\rd", "a\uFFFDb\uFFFDc\uFFFDd"},
        {"nl\nfake,99", "nl\uFFFDfake,99"},
        {std::string("nul\0", 4), "nul\uFFFD"},
        {"bell\x07", "bell\uFFFD"},
        {"del\x7F", "del\uFFFD"},
        {"csi\xC2\x9B"
         "31m",
         "csi\uFFFD31m"}, // U+009B, the one-character CSI
        {"caf\xC3\xA9 \xE2\x80\x94 \xC2\xA0ok", "caf\xC3\xA9 \xE2\x80\x94 \xC2\xA0ok"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(replacingControlCharacters(in), out);
}
