/*
 * Turns text holding one JSON object per line into AppBucket values. decodeLines cuts the text at
 * newlines and parses each line with the one parser the object keeps; bucket then walks the parsed
 * tree, with sample reading the entries of "a" and the small readers checking types and ranges. A
 * failed check throws Invalid, which is caught in decodeLines, so a bad line costs only its own
 * bucket. The parser and its buffer are reused between lines, so two threads must not share a
 * decoder.
 */
#include "sampling/AppBucketDecoder.h"

#include <algorithm>
#include <cmath>
#include <simdjson.h>
#include <string>

namespace vellicor {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

struct Invalid {};

[[noreturn]] void invalid() {
    throw Invalid{};
}

double number(element e) {
    double d;
    switch (e.type()) {
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
        if (e.get_double().get(d)) invalid();
        if (!std::isfinite(d)) invalid();
        return d;
    default:
        invalid();
    }
}

// simdjson reports an integer as INT64 when it fits and as UINT64 only above that, so both cases
// are needed to cover the full unsigned range.
std::uint64_t wholeNumber(element e) {
    switch (e.type()) {
    case element_type::UINT64:
        return e.get_uint64().value_unsafe();
    case element_type::INT64: {
        const std::int64_t i = e.get_int64().value_unsafe();
        if (i < 0) invalid();
        return static_cast<std::uint64_t>(i);
    }
    case element_type::DOUBLE: {
        // A whole number written with a fraction or an exponent still names one.
        const double d = e.get_double().value_unsafe();
        // The bound is 2^64, the first double too large for the cast, which would be undefined
        // from there on. So 3e2 gives 300, while 2.5, -1.0 and 1e20 are rejected.
        if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
            invalid();
        return static_cast<std::uint64_t>(d);
    }
    default:
        invalid();
    }
}

std::string text(element e) {
    std::string_view s;
    if (e.get_string().get(s)) invalid();
    // Copied, because the view points into the parser's own buffer, which the next parse
    // overwrites.
    return std::string(s);
}

AppSample sample(element e) {
    simdjson::dom::object object;
    if (e.get_object().get(object)) invalid();
    AppSample s;
    // One bit per key: the nine keys fill bits 0 to 8, giving 0x1ff. Unknown keys are passed over;
    // a repeated key overwrites the earlier value and sets the same bit again.
    unsigned seen = 0;
    for (auto [key, value] : object) {
        if (key == "id")
            s.id = text(value), seen |= 1u << 0;
        else if (key == "n")
            s.n = text(value), seen |= 1u << 1;
        else if (key == "c")
            s.c = number(value), seen |= 1u << 2;
        else if (key == "m")
            s.m = wholeNumber(value), seen |= 1u << 3;
        else if (key == "mx")
            s.mx = wholeNumber(value), seen |= 1u << 4;
        else if (key == "e")
            s.e = number(value), seen |= 1u << 5;
        else if (key == "r")
            s.r = number(value), seen |= 1u << 6;
        else if (key == "w")
            s.w = number(value), seen |= 1u << 7;
        else if (key == "x")
            s.x = number(value), seen |= 1u << 8;
    }
    if (seen != 0x1ffu) invalid();
    return s;
}

AppBucket bucket(element e) {
    simdjson::dom::object object;
    if (e.get_object().get(object)) invalid();
    AppBucket b;
    unsigned seen = 0;
    for (auto [key, value] : object) {
        if (key == "t") {
            b.t = timeFromSecondsSince1970(number(value));
            seen |= 1u << 0;
        } else if (key == "d") {
            b.d = number(value);
            seen |= 1u << 1;
        } else if (key == "a") {
            simdjson::dom::array apps;
            if (value.get_array().get(apps)) invalid();
            // A second "a" in the same object replaces the first list instead of adding to it.
            b.a.clear();
            b.a.reserve(apps.size());
            for (element app : apps)
                b.a.push_back(sample(app));
            seen |= 1u << 2;
        }
    }
    if (seen != 0x7u) invalid();
    return b;
}

} // namespace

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
        // Moved on before the continues below, so empty and unparsable lines cannot repeat
        // forever.
        at = end + 1;
        if (length == 0) continue;
        // The parser reads up to SIMDJSON_PADDING bytes past what it parses. A line with that
        // much of the text behind it is parsed where it lies; one nearer the end is copied.
        if (text.size() - end < simdjson::SIMDJSON_PADDING) {
            parser_->tail.assign(line, length);
            parser_->tail.append(simdjson::SIMDJSON_PADDING, '\0');
            line = parser_->tail.data();
        }
        element root;
        // False tells simdjson not to make its own padded copy, as the padding is already there.
        // The root is valid only until the next parse; bucket has copied out what it keeps by
        // then.
        if (parser_->parser.parse(line, length, false).get(root)) continue;
        try {
            buckets.push_back(bucket(root));
        } catch (const Invalid&) {
            // A damaged line is skipped alone.
        }
    }
    return buckets;
}

// An empty or damaged first line yields no bucket, hence nullopt; text after the first newline is
// ignored.
std::optional<AppBucket> AppBucketDecoder::decodeLine(std::string_view line) {
    auto buckets = decodeLines(line.substr(0, line.find('\n')));
    if (buckets.size() != 1) return std::nullopt;
    return std::move(buckets.front());
}

} // namespace vellicor
