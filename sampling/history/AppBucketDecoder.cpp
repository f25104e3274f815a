#include "sampling/history/AppBucketDecoder.h"

#include "model/JsonDecoder.h"

#include <string>

namespace vellicor {

struct AppBucketDecoder::Parser {
    simdjson::dom::parser parser;
    std::string tail; // a line too near the end of the text, copied out with padding behind it
};

AppBucketDecoder::AppBucketDecoder() : parser_(std::make_unique<Parser>()) {}
AppBucketDecoder::~AppBucketDecoder() = default;

std::vector<AppBucket> AppBucketDecoder::decodeLines(std::string_view text) {
    std::vector<AppBucket> buckets;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::size_t length = end - at;
        const char* line = text.data() + at;
        at = end + 1;
        if (length == 0) continue;
        // The parser reads up to SIMDJSON_PADDING bytes past what it parses. A line with that
        // much of the text behind it is parsed where it lies; one nearer the end is copied.
        if (text.size() - end < simdjson::SIMDJSON_PADDING) {
            parser_->tail.assign(line, length);
            parser_->tail.append(simdjson::SIMDJSON_PADDING, '\0');
            line = parser_->tail.data();
        }
        simdjson::dom::element root;
        if (parser_->parser.parse(line, length, false).get(root)) continue;
        try {
            buckets.push_back(decodeElement<AppBucket>(root, DateForm::secondsSince1970));
        } catch (const DecodeError&) {
            // A damaged line is skipped alone.
        }
    }
    return buckets;
}

std::optional<AppBucket> AppBucketDecoder::decodeLine(std::string_view line) {
    auto buckets = decodeLines(line.substr(0, line.find('\n')));
    if (buckets.size() != 1) return std::nullopt;
    return std::move(buckets.front());
}

} // namespace vellicor
