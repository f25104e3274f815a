/*
 * Checks that records survive the way to JSON text and back, and that the text itself keeps its
 * form. Most tests start from one filled sample, encode it, change the JSON tree or the raw text
 * in one place, and decode it again to see whether the whole document is taken or refused. Others
 * compare the encoder's output with the text of a library tree and with stored fixtures. Decoding
 * is all or nothing: one bad known field gives no record, whereas an unknown key is skipped
 * provided its value is acceptable JSON.
 */
#include "model/JsonCodec.h"
#include "model/JsonDecoder.h"
#include "model/MetricPoint.h"
#include "model/SharedSnapshot.h"
#include "support/TempDataHome.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace vellicor;
using namespace std::chrono_literals;

namespace {

// Dereferences without a check, so it is meant for literals that are known to parse.
Time at(const char* iso) {
    return *parseISO8601(iso);
}

// Fills the lists so that later tests can reach into them by index. Keep at least two cores and
// two pids in the first app, and one entry each in ports, processes, agents and the agent's
// children, or the tests that spoil those places index past the end.
SharedSnapshot sample() {
    SharedSnapshot s;
    s.snapshot = Snapshot::empty();
    s.snapshot.date = at("2026-12-17T10:01:36Z");
    s.snapshot.cpu.user = 0.25;
    s.snapshot.cpu.cores = {0.5, 0.1};
    s.snapshot.cpu.chip = "Intel(R) Core(TM) i7";
    // The values follow the order in which the struct declares its fields, so reordering the
    // struct changes their meaning here without a compile error. The first is the total, 16 *
    // 1024^3 bytes.
    s.snapshot.memory = {17179869184ULL, 1, 2, 3, 4, 5, 6, 7, 2};
    s.snapshot.disk.volumes = {{"Data", "/", 100, 50, true, false}};
    s.snapshot.network.interfaces = {{"eth0", "Ethernet", "10.0.0.2", 1.5, 2.5, 10, 20}};
    s.snapshot.network.localAddress = "10.0.0.2";
    s.snapshot.gpu = GPUStats{"Radeon", 0.3, 0.2, 0.1, 1024};
    BatteryStats b;
    b.percent = 0.8;
    b.minutesRemaining = 95;
    b.systemWatts = 11.5;
    s.snapshot.battery = b;
    s.snapshot.sensors.cpuTemperature = 55.5;
    s.snapshot.sensors.readings = {{"TC0P", "CPU Proximity", "CPU", 55.5}};
    s.snapshot.sensors.fans = {{0, 1200, 800, 6000}};
    s.snapshot.apps = {{"/usr/bin/app",
                        "App",
                        std::nullopt,
                        std::nullopt,
                        {12, 13},
                        12.5,
                        std::numeric_limits<std::uint64_t>::max(),
                        1,
                        2,
                        3,
                        4,
                        0,
                        9}};
    s.snapshot.processes = {{12, 1, "app", "/usr/bin/app", 1000, "/usr/bin/app", 12.5, 4096, 0,
                             at("2026-12-17T09:00:00Z")}};
    s.snapshot.systemCPU = 3;
    s.ports = {{12, 3000, "all interfaces", "node", "/home/u/web", "web", true}};
    s.agents = {{40,
                 "Claude Code",
                 "/home/u/web",
                 at("2026-12-17T08:00:00Z"),
                 5,
                 1000,
                 {{41, "node server.js", 1.5, 500}}}};
    return s;
}

// Expects encoding to succeed; a sample holding a number that is not finite must not come through
// here.
Json parsed(const SharedSnapshot& s) {
    return Json::parse(*encodeJson(s));
}

// Goes through text and not straight from the tree, so the decoder under test does the reading.
std::optional<SharedSnapshot> reread(const Json& j) {
    return decodeJson<SharedSnapshot>(j.dump());
}

} // namespace

TEST(RecordJson, EmptySnapshotLeavesOutAbsentFieldsAndWritesEmptyLists) {
    Json j = Json::parse(*encodeJson(Snapshot::empty()));
    EXPECT_FALSE(j.contains("gpu"));
    EXPECT_FALSE(j.contains("battery"));
    EXPECT_FALSE(j["network"].contains("localAddress"));
    EXPECT_FALSE(j["sensors"].contains("cpuTemperature"));
    EXPECT_FALSE(j["sensors"].contains("gpuTemperature"));
    // Indexing a missing key in a mutable tree inserts null, so a list that was left out fails
    // is_array instead of passing as empty.
    for (const Json* list :
         {&j["cpu"]["cores"], &j["disk"]["volumes"], &j["network"]["interfaces"],
          &j["sensors"]["readings"], &j["sensors"]["fans"], &j["apps"], &j["processes"]}) {
        EXPECT_TRUE(list->is_array());
        EXPECT_TRUE(list->empty());
    }
    EXPECT_EQ(j["sensors"]["thermalState"], "Nominal");
    // This and the idle share are one, not zero, in an empty snapshot, so a zeroed struct would
    // not do.
    EXPECT_EQ(j["memory"]["pressureLevel"], 1);
    EXPECT_EQ(j["cpu"]["idle"], 1.0);
    EXPECT_EQ(j["systemCPU"], 0);
}

TEST(RecordJson, RoundTripKeepsEveryField) {
    SharedSnapshot s = sample();
    // The parts are compared one by one below, so a failure names the part that changed.
    auto back = decodeJson<SharedSnapshot>(*encodeJson(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->snapshot.date, s.snapshot.date);
    EXPECT_EQ(back->snapshot.cpu, s.snapshot.cpu);
    EXPECT_EQ(back->snapshot.memory, s.snapshot.memory);
    EXPECT_EQ(back->snapshot.disk, s.snapshot.disk);
    EXPECT_EQ(back->snapshot.network, s.snapshot.network);
    EXPECT_EQ(back->snapshot.gpu, s.snapshot.gpu);
    EXPECT_EQ(back->snapshot.battery, s.snapshot.battery);
    EXPECT_EQ(back->snapshot.sensors, s.snapshot.sensors);
    EXPECT_EQ(back->snapshot.apps, s.snapshot.apps); // uint64 max survives exactly
    EXPECT_EQ(back->snapshot.processes, s.snapshot.processes);
    EXPECT_EQ(back->snapshot.systemCPU, 3);
    EXPECT_EQ(back->ports, s.ports);
    EXPECT_EQ(back->agents, s.agents);
    EXPECT_EQ(parsed(s)["snapshot"]["date"], "2026-12-17T10:01:36Z");
}

TEST(RecordJson, AbsentAndNullOptionalsReadAsAbsent) {
    ListeningPort p{812, 3000, "127.0.0.1", "node", std::nullopt, std::nullopt, false};
    Json j = Json::parse(*encodeJson(p));
    EXPECT_FALSE(j.contains("directory"));
    EXPECT_FALSE(j.contains("project"));
    EXPECT_EQ(decodeJson<ListeningPort>(j.dump()), p);
    // A key written as null has to read the same as a key that is not there.
    j["directory"] = nullptr;
    auto back = decodeJson<ListeningPort>(j.dump());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->directory);
}

TEST(RecordJson, DecodeFailuresFailTheWholeDocument) {
    struct Case {
        const char* what;
        // Changes a copy of the good document in place.
        std::function<void(Json&)> spoil;
    };
    // Each row breaks one thing, at the root or deep inside a list. 2147483648 is one more than a
    // signed 32-bit integer holds, and 1.8446744073709552e19 is 2^64, one more than the unsigned
    // 64-bit limit. The two far dates are well formed but lie outside the years 1677 to 2262, the
    // span of a signed 64-bit count of nanoseconds from 1970.
    const Case cases[] = {
        {"no systemCPU", [](Json& j) { j["snapshot"].erase("systemCPU"); }},
        {"no agents", [](Json& j) { j.erase("agents"); }},
        {"no ports", [](Json& j) { j.erase("ports"); }},
        {"no snapshot", [](Json& j) { j.erase("snapshot"); }},
        {"null required", [](Json& j) { j["snapshot"]["cpu"]["idle"] = nullptr; }},
        {"string for number", [](Json& j) { j["snapshot"]["cpu"]["user"] = "0.5"; }},
        {"number for bool", [](Json& j) { j["ports"][0]["idle"] = 1; }},
        {"fraction for int", [](Json& j) { j["ports"][0]["port"] = 2.5; }},
        {"negative unsigned", [](Json& j) { j["snapshot"]["memory"]["free"] = -1; }},
        {"negative uint32", [](Json& j) { j["snapshot"]["processes"][0]["uid"] = -1; }},
        {"int32 overflow", [](Json& j) { j["snapshot"]["apps"][0]["pids"][1] = 2147483648LL; }},
        {"uint64 overflow",
         [](Json& j) { j["snapshot"]["memory"]["total"] = 1.8446744073709552e19; }},
        {"bad date", [](Json& j) { j["snapshot"]["date"] = "2026-12-17 10:01:36"; }},
        {"date with zone", [](Json& j) { j["snapshot"]["date"] = "2026-12-17T10:01:36+01:00"; }},
        {"number for date", [](Json& j) { j["snapshot"]["date"] = 1700000000; }},
        {"date past 2262", [](Json& j) { j["snapshot"]["date"] = "9999-12-31T23:59:59Z"; }},
        {"start date before 1677",
         [](Json& j) { j["snapshot"]["processes"][0]["started"] = "1000-01-01T00:00:00Z"; }},
        {"not a list", [](Json& j) { j["snapshot"]["cpu"]["cores"] = 0.5; }},
        {"deep missing", [](Json& j) { j["agents"][0]["children"][0].erase("command"); }},
        {"root not object", [](Json& j) { j = Json::array(); }},
    };
    const Json good = parsed(sample());
    // The unspoiled document must decode first; otherwise every row below would pass for the wrong
    // reason.
    ASSERT_TRUE(reread(good));
    for (const auto& c : cases) {
        Json j = good;
        c.spoil(j);
        EXPECT_FALSE(reread(j)) << c.what;
    }
    // Texts that are empty, cut short, not UTF-8, or valid JSON whose root is not an object.
    for (const char* text : {"", "{", "{\"snapshot\":", "null", "[]", "\xff"})
        EXPECT_FALSE(decodeJson<SharedSnapshot>(text)) << text;
}

TEST(RecordJson, IntegersAreCheckedByWidthAndWholeNumbersAccepted) {
    Json j = parsed(sample());
    j["ports"][0]["port"] = 3000.0; // a whole number written as a float is still 3000
    // The largest values of the signed 32-bit and the unsigned 32-bit field; one more in the
    // latter is refused below.
    j["snapshot"]["apps"][0]["pids"][0] = 2147483647;
    j["snapshot"]["processes"][0]["uid"] = 4294967295ULL;
    auto back = reread(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ports[0].port, 3000);
    EXPECT_EQ(back->snapshot.processes[0].uid, 4294967295U);
    j["snapshot"]["processes"][0]["uid"] = 4294967296ULL;
    EXPECT_FALSE(reread(j));
}

TEST(RecordJson, SixtyFourBitIntegersAreReadExactlyToTheirLimits) {
    // The number's text stands in place of a marker string in a 64-bit unsigned and a 64-bit
    // signed field; nullopt: the document does not decode.
    auto read = [](const char* unsignedText, const char* signedText) {
        // The numbers are put into the finished text because a tree would rewrite or refuse forms
        // such as "-0" or leading zeros before the decoder saw them.
        Json j = parsed(sample());
        j["snapshot"]["memory"]["total"] = "@u";
        j["snapshot"]["cpu"]["performanceCores"] = "@s";
        std::string text = j.dump();
        // Replaces four characters, the marker with its quotes, so that a bare number is left.
        text.replace(text.find("\"@u\""), 4, unsignedText);
        text.replace(text.find("\"@s\""), 4, signedText);
        auto back = decodeJson<SharedSnapshot>(text);
        return back ? std::optional(std::pair(back->snapshot.memory.total,
                                              back->snapshot.cpu.performanceCores))
                    : std::nullopt;
    };
    const std::uint64_t umax = UINT64_MAX;
    // Pairs sit on the limits and one step past them: 2^63 fits the unsigned field but not the
    // signed one. -18446744073709551617 would wrap round to -1 if it were cut to 64 bits. Exponent
    // forms are taken when they stand for a whole number in range, so 1e19 is read and 1.5 is not.
    // One refused number loses the whole pair.
    const struct {
        const char* u;
        const char* s;
        std::optional<std::pair<std::uint64_t, std::int64_t>> read;
    } cases[] = {
        {"1234567890123456789", "-1234567890123456789",
         std::pair(1234567890123456789ULL, -1234567890123456789LL)},
        {"18446744073709551615", "9223372036854775807", std::pair(umax, INT64_MAX)},
        {"9223372036854775808", "-9223372036854775808", std::pair(1ULL << 63, INT64_MIN)},
        {"9999999999999999999", "-0", std::pair(9999999999999999999ULL, std::int64_t(0))},
        {"00000000000000000001", "1", std::nullopt}, // not JSON
        {"18446744073709551616", "1", std::nullopt},
        {"1", "9223372036854775808", std::nullopt},
        {"1", "-9223372036854775809", std::nullopt},
        {"1", "-9999999999999999999", std::nullopt},
        {"1", "-18446744073709551617", std::nullopt},
        {"-1", "1", std::nullopt},
        {"1e19", "-9.2e18",
         std::pair(10000000000000000000ULL, std::int64_t(-9'200'000'000'000'000'000))},
        {"1.5", "1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.u, c.s), c.read) << c.u << " " << c.s;
}

TEST(RecordJson, UnknownKeysAreIgnoredAtAnyDepth) {
    Json j = parsed(sample());
    j["future"] = 1;
    j["snapshot"]["cpu"]["turbo"] = true;
    j["agents"][0]["children"][0]["extra"] = {{"x", 1}};
    j["snapshot"].erase("gpu"); // optional: reads as absent
    auto back = reread(j);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->snapshot.gpu);
}

// Keys may come in any order: reversed, and from the last field back to the first.
TEST(RecordJson, KeysAreReadInAnyOrder) {
    const ProcessUsage p = sample().snapshot.processes[0];
    // The ordered tree keeps keys as they were inserted; the plain one sorts them, which would
    // undo the reordering.
    const OrderedJson written = OrderedJson::parse(*encodeJson(p));
    for (bool rotate : {false, true}) {
        OrderedJson reordered = OrderedJson::object();
        std::vector<std::pair<std::string, OrderedJson>> items;
        for (const auto& item : written.items())
            items.emplace_back(item.key(), item.value());
        // Rotating by one puts the last field first and keeps the rest in order: a, b, c becomes
        // c, a, b.
        if (rotate)
            std::rotate(items.begin(), items.end() - 1, items.end());
        else
            std::reverse(items.begin(), items.end());
        for (const auto& [key, value] : items)
            reordered[key] = value;
        EXPECT_EQ(decodeJson<ProcessUsage>(reordered.dump()), p) << reordered.dump();
    }
}

TEST(RecordJson, NonFiniteNumberAnywhereFailsTheWholeEncode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // JSON has no form for NaN or infinity. The spoiled figures sit at different depths, in lists,
    // behind an optional and directly in the snapshot, since a check at one level would miss the
    // others.
    std::vector<std::function<void(SharedSnapshot&)>> spoilers = {
        [&](SharedSnapshot& s) { s.snapshot.processes[0].cpu = nan; },
        [&](SharedSnapshot& s) { s.snapshot.cpu.cores[1] = inf; },
        [&](SharedSnapshot& s) { s.snapshot.battery->systemWatts = -inf; },
        [&](SharedSnapshot& s) { s.agents[0].children[0].cpu = nan; },
        [&](SharedSnapshot& s) { s.snapshot.systemCPU = nan; },
    };
    for (size_t i = 0; i < spoilers.size(); ++i) {
        SharedSnapshot s = sample();
        spoilers[i](s);
        EXPECT_FALSE(encodeJson(s)) << i;
    }
    // The rule holds for a record encoded on its own as well.
    ProcessUsage p = sample().snapshot.processes[0];
    p.cpu = nan;
    EXPECT_FALSE(encodeJson(p));
}

TEST(RecordJson, DatesDropTheirFractionOfASecond) {
    SharedSnapshot s = sample();
    // 750 ms would round up to the next second; the text below shows that it is cut off instead.
    s.snapshot.processes[0].started = at("2026-12-17T09:00:00Z") + 750ms;
    Json j = parsed(s);
    EXPECT_EQ(j["snapshot"]["processes"][0]["started"], "2026-12-17T09:00:00Z");
    auto back = reread(j);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->snapshot.processes[0].started, at("2026-12-17T09:00:00Z"));
    // So a record with a fraction in its date does not come back equal to the one written.
    EXPECT_NE(back->snapshot.processes[0], s.snapshot.processes[0]);
}

TEST(RecordJson, InvalidUtf8TextNeverStopsAnEncode) {
    ProcessUsage p = sample().snapshot.processes[0];
    // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, the bytes EF BF BD, and the
    // rest of the name is kept.
    p.name = "bad\xff";
    auto text = encodeJson(p);
    ASSERT_TRUE(text);
    EXPECT_EQ(Json::parse(*text)["name"], "bad\xEF\xBF\xBD");
}

TEST(RecordJson, CompactTextIsTheLibraryTreesTextByteForByte) {
    // The compact text is written without the tree; it must be what dumping the tree gives,
    // for awkward text, absent optionals, empty lists, extreme numbers and both date forms.
    auto treeText = [](const auto& value, DateForm form) {
        // An indent of -1 gives compact text. The replace handler is needed because dump throws on
        // invalid UTF-8 by default.
        return encodeValue(value, form).dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    SharedSnapshot s = sample();
    // ED A0 80 would encode a surrogate, which UTF-8 forbids, so it takes the replacement path
    // just as the lone FF does.
    s.snapshot.processes[0].name =
        "bad\xff \"quoted\" back\\slash \x01\t\n caf\xC3\xA9 \xED\xA0\x80";
    // The length is given because a plain C string would end at the zero byte.
    s.snapshot.processes[0].path = std::string("nul\0byte", 8);
    s.snapshot.processes[0].cpu = 1e-300;
    s.snapshot.memory.total = UINT64_MAX;
    s.snapshot.cpu.performanceCores = INT64_MIN;
    s.snapshot.gpu.reset();
    // Doubles of every magnitude, their digits as the library's own writer gives them.
    std::mt19937_64 rng(3);
    // The sample's two cores go, so the list holds nothing but the random values.
    s.snapshot.cpu.cores.clear();
    while (s.snapshot.cpu.cores.size() < 2000) {
        // Random bits, not a random number in a range, spread the values over the whole span of
        // exponents and both signs.
        const std::uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Some bit patterns are NaN or infinity; one of them would make the whole encode fail, so
        // they are skipped and the loop draws again.
        if (std::isfinite(x)) s.snapshot.cpu.cores.push_back(x);
    }
    // The tree and the direct writer handle dates separately from numbers, so the two are compared
    // in each date form.
    for (DateForm form : {DateForm::iso8601, DateForm::secondsSince1970}) {
        EXPECT_EQ(encodeJson(s, form), treeText(s, form));
        const Snapshot empty = Snapshot::empty();
        EXPECT_EQ(encodeJson(empty, form), treeText(empty, form));
        EXPECT_EQ(encodeJson(s.snapshot.apps, form), treeText(s.snapshot.apps, form));
        EXPECT_EQ(encodeJson(std::vector<AppUsage>{}, form), "[]");
    }
}

TEST(RecordEquality, FieldByField) {
    CPUStats a, b;
    a.cores = {0.1, 0.2};
    b.cores = {0.1, 0.3};
    EXPECT_NE(a, b); // last element differs
    b.cores = {0.1};
    EXPECT_NE(a, b); // different lengths
    b.cores = {0.1, 0.2};
    EXPECT_EQ(a, b);
    b.user = -0.0;
    EXPECT_EQ(a, b); // 0 equals minus 0
    a.user = b.user = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(a, b); // NaN equals nothing

    // The name is written with one code point for the accented letter. Below, the same letter is a
    // plain e followed by a combining accent: other bytes, but an equal name.
    AppUsage x{"id", "Caf\xC3\xA9", std::nullopt, std::nullopt, {1}, 0, 0, 0, 0, 0, 0, 0, 0};
    AppUsage y = x;
    y.name = "Cafe\xCC\x81";
    EXPECT_EQ(x, y); // canonically equivalent names
    y.bundleID = "";
    EXPECT_NE(x, y); // present empty text is not absent

    ListeningPort p{812, 3000, "all interfaces", "node", std::nullopt, std::nullopt, false};
    ListeningPort q = p;
    q.idle = true;
    // The id joins the pid and the port, so two records that differ in other fields share it.
    EXPECT_EQ(p.id(), "812:3000");
    EXPECT_EQ(p.id(), q.id());
    EXPECT_NE(p, q); // identity does not enter equality

    VolumeStats v{"Macintosh HD", "/", 1, 1, true, false};
    // A volume is identified by its path and not by its name.
    EXPECT_EQ(v.id(), "/");
}

TEST(RecordDefaults, EmptySnapshotAndDefaultRecords) {
    // Taken before the call, so the snapshot's date must come from the call itself or later.
    Time before = now();
    Snapshot s = Snapshot::empty();
    EXPECT_GE(s.date, before);
    EXPECT_EQ(s.cpu.idle, 1);
    EXPECT_TRUE(s.cpu.cores.empty());
    EXPECT_EQ(s.memory.pressureLevel, 1);
    EXPECT_EQ(s.sensors.thermalState, "Nominal");
    EXPECT_FALSE(s.gpu || s.battery || s.network.localAddress || s.sensors.cpuTemperature);
    BatteryStats b;
    EXPECT_EQ(b.health, 1);
    EXPECT_EQ(b.condition, "Normal");
}

// Documents at the edges of the rules, each with whether it decodes.
TEST(RecordJson, DecodingTable) {
    const std::string good = parsed(sample()).dump();
    // Parses the text again for each row, so one row's change does not reach the next.
    auto spoiled = [&](const std::function<void(Json&)>& spoil) {
        Json j = Json::parse(good);
        spoil(j);
        return j.dump();
    };
    // The document with an unknown key before the others, holding `value` as written.
    auto unknown = [&](const std::string& value) {
        // Drops the opening brace of the good text and puts a new start before it. The value goes
        // in as raw text, so forms that a tree would refuse to hold still reach the decoder.
        return "{\"z\":" + value + "," + good.substr(1);
    };
    // A wrong value under a repeated key does no harm if a later one is right. Nesting counts the
    // root object: 1023 arrays make 1024 levels and pass, one more is refused. 0e400 is zero and
    // 1e-400 shrinks to zero, but 1e400 is too large for a double and fails the document even
    // under an unknown key. A lone surrogate or broken UTF-8 fails it likewise. Blank space may
    // follow the document, but a zero byte may not.
    const std::pair<std::string, bool> documents[] = {
        {good, true},
        {spoiled([](Json& j) {
             // Nested values of every kind under an unknown key have to be skipped as a whole, so
             // that reading goes on at the right place.
             j["future"] = {
                 {"a", Json::array({Json{{"b", nullptr}},
                                    Json::array({1, "x", Json{{"c", Json::object()}}})})}};
             j["snapshot"]["cpu"]["extra"] = Json::array({Json::array()});
         }),
         true},
        {spoiled([](Json& j) { j["snapshot"]["battery"] = nullptr; }), true},
        {spoiled([](Json& j) { j["snapshot"]["gpu"]["name"] = nullptr; }), false},
        {spoiled([](Json& j) { j["snapshot"]["apps"][0]["pids"][1] = nullptr; }), false},
        {spoiled([](Json& j) { j["snapshot"]["apps"][0]["pids"] = Json::object(); }), false},
        {spoiled([](Json& j) { j["snapshot"]["cpu"] = Json::array(); }), false},
        {spoiled([](Json& j) { j["snapshot"]["processes"][0]["started"] = 5; }), false},
        {spoiled([](Json& j) { j["snapshot"]["processes"][0]["started"] = nullptr; }), true},
        {spoiled([](Json& j) { j["snapshot"]["memory"]["total"] = 8.0e9; }), true},
        {spoiled([](Json& j) { j["snapshot"]["memory"]["total"] = true; }), false},
        {spoiled([](Json& j) { j["snapshot"]["date"] = nullptr; }), false},
        {spoiled([](Json& j) { j["agents"][0]["children"] = Json::array(); }), true},
        {spoiled([](Json& j) { j["agents"][0]["children"][0] = Json::array(); }), false},
        {spoiled([](Json& j) { j["ports"] = nullptr; }), false},
        {"{\"ports\":7,\"agents\":[],\"ports\":[]," + good.substr(1), true}, // the later stands
        {good + " ", true},
        {good + "{}", false},
        {"[" + good + "]", false},
        {"{}", false},
        // Unknown values are held to JSON as a tree parser reads it.
        {unknown(std::string(1023, '[') + std::string(1023, ']')), true},
        {unknown(std::string(1024, '[') + std::string(1024, ']')), false},
        {unknown("[0e400,-0.00e999,1e-400]"), true},
        {unknown("1e400"), false},
        {unknown("18446744073709551616"), false},
        {unknown("\"\\ud83d\\ude00 caf\xC3\xA9\""), true},
        {unknown("\"\\udc00\""), false},
        {unknown("\"\xC3\x28\""), false},
        {unknown("\"\xED\xA0\x80\""), false},
        {good + std::string(1, '\0'), false},
        {good + std::string(1, '\0') + "{}", false},
    };
    // The message is cut to 300 characters, as some of the texts hold thousands of brackets.
    for (const auto& [text, decodes] : documents)
        EXPECT_EQ(decodeJson<SharedSnapshot>(text).has_value(), decodes) << text.substr(0, 300);
}

// A file decodes as its text does: parsed where it is read, and read again for the numbers
// the parser refuses; a file that cannot be read decodes to nothing.
TEST(RecordJson, AFileDecodesAsItsText) {
    test::TempDataHome home;
    const std::string good = parsed(sample()).dump();
    // The second text holds odd but acceptable numbers under an unknown key and decodes. The third
    // has such a number too, but its ports field is wrong and others are missing, so it must still
    // fail after a second reading. The last two are a stray zero byte and an empty file.
    const std::string texts[] = {
        good,
        "{\"z\":[0e400,\"caf\\u00e9\",1e-400]," + good.substr(1),
        "{\"z\":0e400,\"ports\":7}",
        good + std::string(1, '\0'),
        "",
    };
    const auto file = home.sharedFolder() / "snapshot.json";
    for (const auto& text : texts) {
        home.write("snapshot.json", text);
        const auto read = decodeJsonFile<SharedSnapshot>(file);
        const auto alone = decodeJson<SharedSnapshot>(text);
        // Stops here on a mismatch, because the comparison below dereferences both results.
        ASSERT_EQ(read.has_value(), alone.has_value()) << text.substr(0, 40);
        if (read) {
            // Compares the two records through their encoded text, which covers all the fields
            // that are written.
            EXPECT_EQ(encodeJson(*read), encodeJson(*alone));
        }
    }
    // The loop above just asks that both ways agree, and would pass if both refused this text.
    EXPECT_TRUE(decodeJson<SharedSnapshot>(texts[1])); // read again, and taken
    EXPECT_FALSE(decodeJsonFile<SharedSnapshot>(home.sharedFolder() / "missing.json"));
}

// The text the programs and earlier versions read, kept as written before: numbers at the
// edges of their forms, awkward text and both date forms must come out byte for byte the same.
TEST(RecordJson, EncodedTextIsAsTheFilesHoldIt) {
    SharedSnapshot s = sample();
    // Includes both zeros, the smallest subnormal double (5e-324), the smallest normal one and the
    // largest. Powers of ten lie around the points where writers often switch to an exponent, and
    // 1.0 / 3 needs all its digits.
    s.snapshot.cpu.cores = {0.0,   -0.0,    3.0,           1e15,
                            1e16,  1e-4,    1e-5,          -2.5,
                            0.1,   1.0 / 3, 5e-324,        2.2250738585072014e-308,
                            1e300, -1e-300, 123456789.125, 1.7976931348623157e308};
    s.snapshot.processes[0].name = "bad\xff \"q\" b\\s \x01\x1f\t\n caf\xC3\xA9 \xE2\x82\xAC /";
    s.snapshot.memory.total = UINT64_MAX;
    s.snapshot.cpu.performanceCores = INT64_MIN;
    std::vector<MetricPoint> points(2);
    // Gives the first point a date that is not a whole second; the second point's date is whole.
    points[0].date = at("2026-12-17T10:01:36Z") + 250ms;
    // Has more digits than a double can hold, so the text shows the stored value and not this
    // literal.
    points[0].cpu = 0.123456789012345678;
    points[0].memoryUsed = 17179869184ULL;
    points[0].netIn = 1234.5;
    points[1].date = at("2026-12-17T10:02:36Z");
    // Just the second point has power and battery, so the fixture covers points with and without
    // optional figures.
    points[1].power = 7.25;
    points[1].battery = 0.5;
    const struct {
        const char* file;
        std::optional<std::string> text;
    } cases[] = {
        {"json/shared-snapshot.json", encodeJson(s)},
        {"json/shared-snapshot-seconds.json", encodeJson(s, DateForm::secondsSince1970)},
        {"json/metric-points.json", encodeJson(points, DateForm::secondsSince1970)},
    };
    for (const auto& c : cases) {
        // The text is absent when encoding fails, so this has to stop the test before the
        // dereference.
        ASSERT_TRUE(c.text) << c.file;
        EXPECT_EQ(*c.text, test::readFixture(c.file)) << c.file;
    }
}
