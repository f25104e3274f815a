#include "sampling/history/AppBucketDecoder.h"

#include "model/JsonDecoder.h"
#include "tests/sampling/history/HistorySupport.h"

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

// The fast reader of the day files must take exactly the lines the records' own JSON form
// takes, and read them to the same values.
TEST(AppBucketDecoder, AgreesWithTheRecordsJsonFormLineByLine) {
    const std::string app = R"({"id":"/a","n":"A","c":1.5,"m":10,"mx":20,"e":0,"r":1,"w":2,"x":3})";
    std::vector<std::string> lines = splitLines(fixture("damaged.jsonl"));
    for (
        const std::string& extra : std::vector<std::string>{
            R"({"t":1773136800,"d":60,"a":[]})",
            R"({"t":1773136800.5,"d":3600,"a":[)" + app + "," + app + "]}",
            R"({"a":[)" + app + R"(],"d":60,"t":1773136800})", // key order is free
            R"({"t":1,"d":60,"a":[],"extra":{"deep":[1,2,{"x":null}]}})",
            R"({"t":1,"d":60,"t":2,"a":[]})", // a repeated key: the last one counts
            R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":2.0,"mx":1e3,"e":0,"r":0,"w":0,"x":0}]})",
            R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":1e20,"mx":1,"e":0,"r":0,"w":0,"x":0}]})",
            R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":1,"m":18446744073709551615,"mx":1,"e":0,"r":0,"w":0,"x":0}]})",
            R"({"t":1,"d":60,"a":[{"id":"/a","n":"A\u00e9\n","c":-1e-3,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
            R"({"t":1,"d":60,"a":[{"id":"/a","n":"A","c":true,"m":0,"mx":0,"e":0,"r":0,"w":0,"x":0}]})",
            R"({"t":"1","d":60,"a":[]})",
            R"({"t":1,"d":60,"a":{}})",
            R"({"t":1,"d":60,"a":[1]})",
            R"({"t":1,"d":60,"a":[]} trailing)",
            R"({"t":1,"d":60,"a":[]}{"t":2,"d":60,"a":[]})",
            R"([{"t":1,"d":60,"a":[]}])",
            R"({"t":1,"d":null,"a":[]})",
            R"(  {"t":1,"d":60,"a":[]}  )",
            "",
            "null",
        })
        lines.push_back(extra);

    AppBucketDecoder decoder;
    for (const auto& line : lines) {
        auto fast = decoder.decodeLine(line);
        auto reference = decodeJson<AppBucket>(line, DateForm::secondsSince1970);
        ASSERT_EQ(fast.has_value(), reference.has_value()) << line;
        if (fast) {
            EXPECT_EQ(*fast, *reference) << line;
        }
    }
}
