/*
 * Holds a direct reader of metric points against the general JSON decoder. The first test encodes
 * generated points and demands that they come back equal; the second feeds hand-made texts and,
 * wherever the direct reader answers, compares its result with the general one. An empty result
 * means that the text is left to the general rules, not that it is invalid: the reader may
 * decline, but it may not disagree.
 */
#include "sampling/history/MetricDayDecoder.h"

#include "model/JsonDecoder.h"
#include "tests/sampling/history/HistorySupport.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace vellicor;
using namespace vellicor::testing;

namespace {

// The reference side of the comparison. It takes dates as seconds since 1970, the form the points
// are written in above all comparisons here.
std::optional<std::vector<MetricPoint>> general(const std::string& text) {
    return decodeJson<std::vector<MetricPoint>>(text, DateForm::secondsSince1970);
}

// The extra fields go in just before the closing brace, so they must be empty or start with a
// comma. Coming last, they can also repeat a key that is already there.
std::string point(const std::string& fields) {
    return R"({"date":1773136800,"cpu":0.25,"memory":0.5,"memoryUsed":8589934592,"gpu":0,)"
           R"("netIn":100,"netOut":50,"diskRead":10,"diskWrite":20)" +
           fields + "}";
}

} // namespace

// Whatever the app writes is read straight off the text: unrounded figures, the optional
// figures present or not, any number of points.
TEST(MetricDayDecoder, ReadsTheFilesTheAppWrites) {
    // The fixed seed gives the same sequence on every run, so a failure can be reproduced.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<MetricPoint> points;
    for (int minute = 0; minute < 200; ++minute) {
        MetricPoint p;
        p.date = timeFromSecondsSince1970(1773136800 + 60 * minute);
        p.cpu = unit(rng);
        p.memory = unit(rng);
        // Uses the full 64-bit range: a detour through double would lose digits above 2^53.
        p.memoryUsed = rng();
        p.gpu = minute % 7 ? 0 : unit(rng);
        p.netIn = 1e6 * unit(rng);
        p.netOut = -0.0; // written as "-0.0": keeps its sign
        p.diskRead = 1e9 * unit(rng);
        p.diskWrite = 0;
        // The divisors 2, 3 and 5 mix the optional figures: minute 0 has none of them, minute 1
        // has all three, minute 6 only the battery.
        if (minute % 2) p.power = 30 * unit(rng);
        if (minute % 3) p.cpuTemp = 40 + 50 * unit(rng);
        if (minute % 5) p.battery = unit(rng);
        points.push_back(p);
    }
    for (const auto& written : {std::vector<MetricPoint>{}, points}) {
        const auto text = encodeJson(written, DateForm::secondsSince1970);
        ASSERT_TRUE(text);
        const auto read = MetricDayDecoder::decode(*text);
        ASSERT_TRUE(read) << "left to the general rules";
        EXPECT_EQ(*read, written);
        // -0.0 == 0.0 is true, so the comparison above would not notice a lost sign.
        for (std::size_t i = 0; i < read->size(); ++i)
            EXPECT_TRUE(std::signbit((*read)[i].netOut));
    }
}

// A text it reads, it reads to what the records' general rules give; any other it leaves to
// them (taken or refused there).
TEST(MetricDayDecoder, AgreesWithTheGeneralRulesOrLeavesTheTextToThem) {
    struct Case {
        std::string text;
        bool readHere;
    };
    const Case cases[] = {
        {fixture("good.json"), true},
        {"[" + point(R"(,"power":null,"cpuTemp":61.5)") + "]", true},
        {R"( [ {"gpu":0,"cpu":0.25,"memory":0.5,"memoryUsed":1,"date":1773136800,"netIn":1,)"
         R"("netOut":1,"diskRead":1,"diskWrite":1} ] )",
         true},                                              // key order and white space are free
        {"[" + point(R"(,"date":1773136860)") + "]", false}, // a repeated key: the last counts
        {"[" + point(R"(,"extra":[1,{"x":null}])") + "]", false},
        {"[" +
             point("").replace(point("").find("\"memoryUsed\":8589934592"), 22,
                               "\"memoryUsed\":2.0e3") +
             "]",
         false},
        {"[" + point("").replace(1, 6, "\"\\u0064ate\"") + "]", true}, // an escaped key
        {"[" + point(R"(,"power":"high")") + "]", false},
        {"[" + point(R"(,"cpuTemp":0.52238229766482303241191)") + "]", true}, // read exactly
        {"[" + point(R"(,"battery":-0)") + "]", true},
        {"[" + point(R"(,"battery":1e999)") + "]", false},
        {fixture("wrong-type.json"), false},
        {fixture("non-finite.json"), false},
        {fixture("truncated.json"), false},
        {fixture("not-array.json"), false},
        {"[" + point("") + "] trailing", false},
        {R"([{"date":1773136800,"cpu":0.25}])", false}, // figures missing
        {"[]", true},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto here = MetricDayDecoder::decode(c.text);
        // Declining is checked too: a text marked false must yield nothing, even if the values
        // read from it would be right.
        EXPECT_EQ(here.has_value(), c.readHere) << c.text;
        if (here) {
            const auto reference = general(c.text);
            ASSERT_TRUE(reference) << c.text;
            EXPECT_EQ(*here, *reference) << c.text;
        }
    }
}
