#include "sampling/history/AppBucketDecoder.h"

#include "model/JsonDecoder.h"
#include "sampling/WorkPool.h"
#include "tests/sampling/history/HistorySupport.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

using namespace vellicor;
using namespace vellicor::testing;

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace

// Lines at the edges of the records' JSON form, each with whether it decodes; a line that
// does, decodes as a document alone does.
TEST(AppBucketDecoder, TakesTheLinesTheRecordsJsonFormTakes) {
    const std::string app = R"({"id":"/a","n":"A","c":1.5,"m":10,"mx":20,"e":0,"r":1,"w":2,"x":3})";
    const std::pair<std::string, bool> lines[] = {
        {R"({"t":1773136800,"d":60,"a":[]})", true},
        {R"({"t":1773136800.5,"d":3600,"a":[)" + app + "," + app + "]}", true},
        {R"({"a":[)" + app + R"(],"d":60,"t":1773136800})", true}, // key order is free
        {R"({"t":1,"d":60,"a":[],"extra":{"deep":[1,2,{"x":null}]}})", true},
        {R"({"t":1,"d":60,"t":2,"a":[]})", true}, // a repeated key: the last one counts
        {R"({"t":1,"d":"x","d":60,"a":[]})", true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":2.0,"mx":1e3,"e":0,"r":0,"w":0,"x":0}]})",
         true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":1e20,"mx":1,"e":0,"r":0,"w":0,"x":0}]})",
         false},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":18446744073709551615,"mx":1,"e":0,"r":0,"w":0,"x":0}]})",
         true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A\u00e9\n","c":-1e-3,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":true,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         false},
        {R"({"t":"1","d":60,"a":[]})", false},
        {R"({"t":1,"d":60,"a":{}})", false},
        {R"({"t":1,"d":60,"a":[1]})", false},
        {R"({"t":1,"d":60,"a":[]} trailing)", false},
        {R"({"t":1,"d":60,"a":[]}{"t":2,"d":60,"a":[]})", false},
        {R"([{"t":1,"d":60,"a":[]}])", false},
        {R"({"t":1,"d":null,"a":[]})", false},
        {R"(  {"t":1,"d":60,"a":[]}  )", true},
        {"", false},
        {"null", false},
        // Texts beyond ASCII: UTF-8 is taken, bytes that are not UTF-8 or an escaped
        // surrogate without its pair are no text.
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":")"
         "Caf\xC3\xA9 \xF0\x9F\x98\x80"
         R"(","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A\uD83D\uDE00","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         true},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":")"
         "Caf\xC3"
         R"(","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         false},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A\uDE00","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         false},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A\uD83Dx","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         false},
        {R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0,"z":"\xff"}]})",
         false},
        // A zero byte is no JSON, after the value as well as within it.
        {std::string(R"({"t":1,"d":60,"a":[]})") + '\0' + "x", false},
        {std::string(R"({"t":1,"d":60,"a":[{"id":"/a)") + '\0' +
             R"(","n":"A","c":0,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
         false},
    };
    AppBucketDecoder decoder;
    for (const auto& [line, decodes] : lines) {
        auto bucket = decoder.decodeLine(line);
        ASSERT_EQ(bucket.has_value(), decodes) << line;
        if (!bucket) continue;
        auto alone = decodeJson<AppBucket>(line, DateForm::secondsSince1970);
        ASSERT_TRUE(alone) << line;
        EXPECT_EQ(*bucket, *alone) << line;
    }
    EXPECT_EQ(decoder.decodeLine(lines[4].first)->t, timeFromSecondsSince1970(2));
    EXPECT_EQ(decoder.decodeLine(lines[6].first)->a[0].peakMemory, 1000u);
}

// The lines are decoded in one pass without a document tree, yet must be held to the whole of
// JSON: damaged copies of the fixture lines that a tree parser refuses are refused too, even
// where the damage lies in a value the records do not read or that a later key replaces.
TEST(AppBucketDecoder, RefusesEveryLineThatIsNotJson) {
    std::vector<std::string> lines;
    for (const auto& line : splitLines(fixture("damaged.jsonl")))
        if (!line.empty()) lines.push_back(line);
    const std::string app = R"({"id":"/a","n":"A","c":1.5,"m":10,"mx":20,"e":0,"r":1,"w":2,"x":3})";
    lines.push_back(R"({"t":1,"d":60,"a":[)" + app + R"(],"z":{"k":[1,2.5,"s",true,null]}})");
    lines.push_back(R"({"t":1,"d":"x","d":60,"a":[)" + app + "]}");
    lines.push_back(R"({"t":1,"d":60,"a":[],"a":[)" + app + "]}");

    AppBucketDecoder decoder;
    std::mt19937 rng(7);
    const std::string alphabet = "{}[]\":,0123456789.eE-+ntrfalsu\\ x";
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line = lines[rng() % lines.size()];
        const std::size_t at = rng() % line.size();
        switch (rng() % 4) {
        case 0:
            line[at] = alphabet[rng() % alphabet.size()];
            break;
        case 1:
            line.insert(at, 1, alphabet[rng() % alphabet.size()]);
            break;
        case 2:
            line.erase(at, 1 + rng() % 3);
            break;
        default:
            line.resize(at);
            break;
        }
        if (line.find('\n') != std::string::npos) continue;
        if (nlohmann::json::accept(line)) continue;
        ++refused;
        EXPECT_FALSE(decoder.decodeLine(line)) << line;
        EXPECT_FALSE(decodeJson<AppBucket>(line, DateForm::secondsSince1970)) << line;
    }
    EXPECT_GT(refused, 5000);
}

// Numbers read as a tree parser reads them: a whole number is an integer first, so -0 is 0,
// and one beyond 64 bits is no number at all; a fraction of more than 19 digits is exact; one
// below the smallest double is 0, one beyond the largest no number.
TEST(AppBucketDecoder, ReadsNumbersAsWrittenInTheText) {
    auto line = [](const std::string& c, const std::string& m) {
        return R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":)" + c + R"(,"m":)" + m +
               R"(,"mx":0,"e":0,"r":0,"w":0,"x":0}]})";
    };
    struct Case {
        std::string c, m;
        std::optional<double> cpu; // absent: the line is refused
        bool negativeZero = false;
    };
    const Case cases[] = {
        {"-0", "0", 0.0},
        {"-0.0", "0", -0.0, true},
        {"-0e1", "0", -0.0, true},
        {"502238.7313755843348306", "0", 502238.7313755843348306},
        {"18446744073709551615", "0", 18446744073709551615.0},
        {"18446744073709551616", "0", std::nullopt},
        {"-9223372036854775808", "0", -9223372036854775808.0},
        {"-9223372036854775809", "0", std::nullopt},
        {"1e999", "0", std::nullopt},
        {"1e-400", "0", 0.0},
        {"-1e-400", "0", -0.0, true},
        {"4.9e-324", "0", 4.9e-324},
        {"0.52238229766482303241191", "0", 0.52238229766482303241191},
        {"1.7976931348623157e308", "0", 1.7976931348623157e308},
        {"1.7976931348623159e308", "0", std::nullopt},
        {"1", "18446744073709551615", 1},
        {"1", "18446744073709551616", std::nullopt},
        {"1", "1.8e19", 1},
        {"1", "1.9e19", std::nullopt},
        {"1", "-0", 1},
        {"1", "01", std::nullopt},
    };
    AppBucketDecoder decoder;
    for (const auto& c : cases) {
        auto bucket = decoder.decodeLine(line(c.c, c.m));
        ASSERT_EQ(bucket.has_value(), c.cpu.has_value()) << c.c << " " << c.m;
        if (!bucket) continue;
        EXPECT_EQ(bucket->a[0].cpu, *c.cpu) << c.c;
        if (*c.cpu == 0) {
            EXPECT_EQ(std::signbit(bucket->a[0].cpu), c.negativeZero) << c.c;
        }
    }
}

// Random number texts, well formed or not, read as a tree parser reads them: to the same bits
// in a float field, to the same whole number in an integer field, and refused where it refuses
// them (or, in an integer field, where they are negative, not whole or beyond 64 bits).
TEST(AppBucketDecoder, ReadsRandomNumbersAsATreeParserDoes) {
    std::mt19937_64 rng(11);
    auto digits = [&](std::size_t count, bool leadingZero) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += static_cast<char>('0' + (i == 0 && !leadingZero ? 1 + rng() % 9 : rng() % 10));
        return out;
    };
    auto number = [&] {
        std::string text = rng() % 3 == 0 ? "-" : "";
        switch (rng() % 8) {
        case 0:
            text += "0";
            break;
        case 1:
            text += digits(1 + rng() % 3, true); // a leading zero now and then
            break;
        default:
            text += digits(1 + rng() % 22, false);
            break;
        }
        if (rng() % 3 != 0) text += "." + digits(rng() % 26, true);
        if (rng() % 3 == 0) {
            text += rng() % 2 ? "e" : "E";
            const char* signs[] = {"", "+", "-"};
            text += signs[rng() % 3];
            text += std::to_string(rng() % 4 == 0 ? rng() % 400 : rng() % 30).substr(0, rng() % 4);
        }
        const char* odd[] = {"", "", "", "", "", "", "", "", "x", "+", ".", "e", "inf", "0x1"};
        const std::string tail = odd[rng() % std::size(odd)];
        if (!tail.empty() && rng() % 2) return tail + text;
        return text + tail;
    };
    auto line = [](const std::string& c, const std::string& m) {
        return R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":)" + c + R"(,"m":)" + m +
               R"(,"mx":0,"e":0,"r":0,"w":0,"x":0}]})";
    };

    AppBucketDecoder decoder;
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = number();
        // The tree takes a whole number beyond 64 bits for a double; it is no number here.
        const nlohmann::json element = nlohmann::json::parse(text, nullptr, false);
        const bool whole = text.find_first_of(".eE") == std::string::npos;
        std::optional<double> asDouble;
        std::optional<std::uint64_t> asWhole;
        if (!element.is_discarded() && !(whole && element.is_number_float())) {
            if (element.is_number_unsigned()) {
                asDouble = static_cast<double>(element.get<std::uint64_t>());
                asWhole = element.get<std::uint64_t>();
            } else if (element.is_number_integer()) {
                const auto i = element.get<std::int64_t>();
                asDouble = static_cast<double>(i);
                if (i >= 0) asWhole = static_cast<std::uint64_t>(i);
            } else {
                const double d = element.get<double>();
                asDouble = d;
                if (std::trunc(d) == d && d >= 0 && d < 18446744073709551616.0)
                    asWhole = static_cast<std::uint64_t>(d);
            }
        }

        const auto cpu = decoder.decodeLine(line(text, "0"));
        ASSERT_EQ(cpu.has_value(), asDouble.has_value()) << text;
        if (cpu) {
            ++accepted;
            const double read = cpu->a[0].cpu;
            EXPECT_EQ(std::memcmp(&read, &*asDouble, sizeof read), 0) << text;
        }
        const auto memory = decoder.decodeLine(line("1", text));
        ASSERT_EQ(memory.has_value(), asWhole.has_value()) << text;
        if (memory) {
            EXPECT_EQ(memory->a[0].memory, *asWhole) << text;
        }
    }
    EXPECT_GT(accepted, 8000);
}

// A month is read on several threads; each day's buckets stay in their file's place and order,
// and a missing file reads as no buckets.
TEST(AppBucketDecoder, DecodesFilesInTheirOrder) {
    TempFolder folder;
    std::vector<fs::path> files;
    std::vector<std::vector<AppBucket>> written;
    for (int day = 0; day < 12; ++day) {
        std::string text;
        std::vector<AppBucket> buckets;
        for (int minute = 0; minute < 30 + day; ++minute) {
            AppBucket b{.t = timeFromSecondsSince1970(1773136800 + 86400 * day + 60 * minute),
                        .d = 60,
                        .a = {AppSample{
                            .id = "/a" + std::to_string(day), .name = "A", .cpu = 0.5 * minute}}};
            text += *encodeJson(b, DateForm::secondsSince1970) + "\n";
            buckets.push_back(b);
        }
        files.push_back(folder.path / (std::to_string(day) + ".jsonl"));
        if (day == 5) {
            written.emplace_back(); // never written
            continue;
        }
        writeFileAtomically(files.back(), text);
        written.push_back(std::move(buckets));
    }
    EXPECT_EQ(AppBucketDecoder::decodeFiles(files), written) << "on the calling thread";
    // Shared out on pools of every size, the files still come back whole and in order; a
    // pool whose threads are all busy leaves the calling thread to read them all.
    for (int threads : {1, 2, 3, 8}) {
        WorkPool pool(threads);
        EXPECT_EQ(AppBucketDecoder::decodeFiles(files, &pool), written) << threads;
    }
    WorkPool busy(1);
    std::atomic<bool> release{false};
    busy.start([&] {
        while (!release)
            std::this_thread::yield();
    });
    EXPECT_EQ(AppBucketDecoder::decodeFiles(files, &busy), written) << "on a busy pool";
    release = true;
}

// A month repeats the same few ids and names in every minute: the buckets read from one text
// share each of them rather than holding a copy per minute, and equal texts stay equal
// whichever way they were read.
TEST(AppBucketDecoder, SharesTheAppsIdsAndNamesBetweenBuckets) {
    const std::string app = R"({"id":"/usr/share/applications/org.example.Editor.desktop",)"
                            R"("n":"Editor","c":1,"m":1,"mx":1,"e":0,"r":0,"w":0,"x":0})";
    std::string text;
    for (int minute = 0; minute < 3; ++minute)
        text += R"({"t":)" + std::to_string(60 * minute) + R"(,"d":60,"a":[)" + app + "]}\n";
    // A line with a whole number written as 2.0 between the others.
    text += R"({"t":180,"d":60,"a":[)" +
            std::string(app).replace(app.find("\"m\":1"), 5, "\"m\":2.0") + "]}\n";

    const auto buckets = AppBucketDecoder().decodeLines(text);
    ASSERT_EQ(buckets.size(), 4u);
    EXPECT_TRUE(buckets[0].a[0].id.sharesWith(buckets[2].a[0].id));
    EXPECT_TRUE(buckets[0].a[0].name.sharesWith(buckets[1].a[0].name));
    EXPECT_EQ(buckets[3].a[0].id, buckets[0].a[0].id);
    EXPECT_EQ(buckets[3].a[0].memory, 2u);
    EXPECT_EQ(buckets[0].a[0].id, "/usr/share/applications/org.example.Editor.desktop");
}

// The lines are written as earlier versions wrote them (the fixture is their text), and read
// back to the same buckets.
TEST(AppBucketDecoder, LinesAreWrittenAsTheFilesHoldThem) {
    AppBucket minute{.t = timeFromSecondsSince1970(1773136800), .d = 60, .a = {}};
    minute.a.push_back(AppSample{.id = "/usr/share/applications/org.example.Editor.desktop",
                                 .name = "Editor \"Pro\" caf\xC3\xA9",
                                 .cpu = 12.345678901234567,
                                 .memory = 734003200,
                                 .peakMemory = 1073741824,
                                 .energy = 0.0,
                                 .diskRead = 1e-5,
                                 .diskWrite = 4096.0,
                                 .network = 1e16});
    minute.a.push_back(AppSample{.id = "firefox",
                                 .name = "Firefox",
                                 .cpu = 0.1,
                                 .memory = 0,
                                 .peakMemory = 18446744073709551615ULL,
                                 .energy = 2.5e-300,
                                 .diskRead = 123456789.125,
                                 .diskWrite = 0.0001,
                                 .network = 1e15});
    const AppBucket hour{.t = timeFromSecondsSince1970(1773140400.5), .d = 3600, .a = {}};
    const std::string text = *encodeJson(minute, DateForm::secondsSince1970) + "\n" +
                             *encodeJson(hour, DateForm::secondsSince1970) + "\n";
    EXPECT_EQ(text, fixture("app-buckets.jsonl"));
    EXPECT_EQ(AppBucketDecoder().decodeLines(text), (std::vector<AppBucket>{minute, hour}));
}
