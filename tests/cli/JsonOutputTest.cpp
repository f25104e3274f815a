/*
 * Pins down the JSON text that prettyJson writes: key order, blanks, numbers, dates and escapes.
 * Some expected texts are spelled out, while others come from a second writer, std::to_chars or
 * the JSON library's dump. The key comparison and the line starts are also tested on their own,
 * and a whole snapshot is written and decoded again to show that its values survive.
 */
#include "cli/JsonOutput.h"

#include "model/JsonCodec.h"
#include "model/SharedSnapshot.h"
#include "support/TempDataHome.h"

#include <algorithm>
#include <charconv>
#include <gtest/gtest.h>

using namespace vellicor;

// In the last list x2 and x02b tie on the number 2, so the extra b decides, and x10 follows
// because 10 is more than 2. Plain text order would give x02b, x10, x2.
TEST(JsonOutput, KeyOrderComparesDigitsAsNumbersAndIgnoresCase) {
    // Each list is in the expected order.
    const std::vector<std::vector<std::string>> cases = {
        {"load1", "load5", "load15"}, {"bundleID", "bundlePath"},    {"a", "B", "c"},
        {"cpu", "cpuTemperature"},    {"isEjectable", "isInternal"}, {"x2", "x02b", "x10"},
    };
    for (const auto& expected : cases) {
        auto shuffled = expected;
        std::reverse(shuffled.begin(), shuffled.end());
        std::sort(shuffled.begin(), shuffled.end(),
                  [](const std::string& a, const std::string& b) { return jsonKeyLess(a, b); });
        EXPECT_EQ(shuffled, expected);
    }
    // std::sort requires that no key is less than itself.
    EXPECT_FALSE(jsonKeyLess("same", "same"));
    EXPECT_NE(jsonKeyLess("Key", "key"), jsonKeyLess("key", "Key")); // still a strict order
}

TEST(JsonOutput, PrettyForm) {
    // The std::nullopt field is left out of the object instead of being written as null, and the
    // slash in a/b is not escaped.
    ListeningPort port{7, 3000, "127.0.0.1", "node \"dev\"", std::nullopt, "a/b", true};
    const std::string expected = "[\n"
                                 "  {\n"
                                 "    \"address\" : \"127.0.0.1\",\n"
                                 "    \"command\" : \"node \\\"dev\\\"\",\n"
                                 "    \"idle\" : true,\n"
                                 "    \"pid\" : 7,\n"
                                 "    \"port\" : 3000,\n"
                                 "    \"project\" : \"a/b\"\n"
                                 "  }\n"
                                 "]";
    EXPECT_EQ(prettyJson(std::vector<ListeningPort>{port}), expected);
    EXPECT_EQ(prettyJson(std::vector<ListeningPort>{}), "[\n\n]");
}

TEST(JsonOutput, NumbersDatesAndNestedEmptyLists) {
    AgentSession s;
    s.pid = 9;
    s.tool = "Codex";
    // The fraction is cut off, not rounded: 36.75 seconds past the minute come out as 36, where
    // rounding would give 37.
    s.started = timeFromSecondsSince1970(1797501696.75);
    s.cpu = 12.0;
    // The largest 64-bit unsigned value: on a way through double it would be rounded to 2^64 and
    // its last digits would change.
    s.memory = 18446744073709551615ull;
    const std::string expected = "{\n"
                                 "  \"children\" : [\n"
                                 "\n"
                                 "  ],\n"
                                 "  \"cpu\" : 12,\n"
                                 "  \"memory\" : 18446744073709551615,\n"
                                 "  \"pid\" : 9,\n"
                                 "  \"started\" : \"2026-12-17T10:01:36Z\",\n"
                                 "  \"tool\" : \"Codex\"\n"
                                 "}";
    EXPECT_EQ(prettyJson(s), expected);

    EXPECT_EQ(prettyJson(std::vector<double>{0.1, -0.5, 1e20, 2.5e-7}),
              "[\n  0.1,\n  -0.5,\n  1e+20,\n  2.5e-07\n]");
    // The byte FF can't occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD, while the valid
    // two-byte character passes through unescaped.
    EXPECT_EQ(prettyJson(std::string("tab\t \x01 \"q\" back\\ caf\xC3\xA9 bad\xFF")),
              "\"tab\\t \\u0001 \\\"q\\\" back\\\\ caf\xC3\xA9 bad\xEF\xBF\xBD\"");
}

// Plain runs are skipped eight bytes at a time: a character to escape is found wherever it
// stands in a run, as the JSON library itself writes it.
TEST(JsonOutput, EscapesAtEveryPlaceInALongString) {
    for (const std::string special : {"\x01", "\x1F", "\"", "\\", "\n", "\x7F", "\xC3\xA9"}) {
        // Position 0 is before the first letter and 20 after the last. The 20 letters make two
        // steps of eight and a rest of four, so the special character also lands in the short
        // tail.
        for (std::size_t at = 0; at <= 20; ++at) {
            std::string plain(20, 'a');
            plain.insert(at, special);
            EXPECT_EQ(prettyJson(plain), Json(plain).dump()) << at;
        }
    }
}

// A whole float below 100000 is written as an integer, as the general shortest form writes it;
// beyond it, at zero's negative and with a fraction the general form holds.
TEST(JsonOutput, FloatsAsTheirShortestForm) {
    // The values sit around the point where the shortest form changes: 99999 stays in digits,
    // 100000 becomes 1e+05 because that is shorter, and 120000 stays in digits because 1.2e+05 is
    // longer. Negative zero keeps its sign as -0.
    const std::vector<double> values = {
        0.0,         -0.0,    1.0,     -1.0,    7.0,      10.0,     100.0,
        1000.0,      10000.0, 12345.0, 99999.0, -99999.0, 100000.0, -1e5,
        120000.0,    1e6,     1e20,    0.5,     99999.5,  1e-7,     33.333333333333336,
        4294967296.0};
    std::string expected = "[";
    for (double v : values) {
        char text[32];
        expected += (expected.size() > 1 ? ",\n  " : "\n  ");
        expected.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    }
    expected += "\n]";
    EXPECT_EQ(prettyJson(values), expected);
}

// Deeper than the run of blanks the indent is copied from.
TEST(JsonOutput, IndentBeyondThirtyTwoLevels) {
    // At two blanks a level these need 62, 64, 66 and 140 blanks: just below, at and just above 32
    // levels, and more than twice that run.
    for (int level : {31, 32, 33, 70}) {
        for (bool comma : {false, true}) {
            std::string text;
            auto out = TextSink::into(text);
            out.put('x');
            detail::appendLineStart(out, level, comma);
            out.put('y');
            out.flush();
            EXPECT_EQ(text, "x" + std::string(comma ? ",\n" : "\n") +
                                std::string(static_cast<size_t>(level) * 2, ' ') + "y")
                << level;
        }
    }
}

TEST(JsonOutput, AWholeSnapshotReadsBackUnchanged) {
    auto shared = decodeJson<SharedSnapshot>(test::readFixture("tavry/snapshot.json"));
    ASSERT_TRUE(shared);
    auto text = prettyJson(shared->snapshot);
    ASSERT_TRUE(text);
    auto back = decodeJson<Snapshot>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->date, shared->snapshot.date);
    EXPECT_EQ(back->cpu, shared->snapshot.cpu);
    EXPECT_EQ(back->memory, shared->snapshot.memory);
    EXPECT_EQ(back->battery, shared->snapshot.battery);
    EXPECT_EQ(back->sensors, shared->snapshot.sensors);
    EXPECT_EQ(back->apps, shared->snapshot.apps);
    EXPECT_EQ(back->processes, shared->snapshot.processes);
}

TEST(JsonOutput, ANumberThatIsNotFiniteIsNotPrinted) {
    AppUsage a;
    // JSON has no form for infinity. One such value inside a list leaves the caller without any
    // text, instead of a null in its place.
    a.cpu = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(prettyJson(std::vector<AppUsage>{a}).has_value());
}
