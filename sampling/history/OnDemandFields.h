#pragma once

// Pieces shared by the history readers that take the app's own lines straight off the text
// with simdjson's On Demand parser (AppBucketDecoder, MetricDayDecoder). Each reads only what
// the app writes and gives up on anything else, which the records' general JSON rules
// (model/JsonDecoder.h) then take or refuse; so these only need to agree with those rules on
// what they accept.

#include <charconv>
#include <cmath>
#include <cstring>
#include <simdjson.h>
#include <string_view>

namespace vellicor {

namespace od = simdjson::ondemand;

// Whether a key, by its raw text (`key` points past its opening quote, and the document's
// padding lies behind it), is `name` written without escapes.
inline bool isJsonKey(const char* key, std::string_view name) {
    return std::memcmp(key, name.data(), name.size()) == 0 && key[name.size()] == '"';
}

// A number read for a field that holds a double, as the general rules read it: simdjson's
// reading, except where that could differ from what a tree parser gives. A "0." with more
// fraction digits than simdjson reads right (small figures written in full are such) is read
// again exactly; a number beyond 64-bit integers, or not finite, is left to the general
// decoder (false).
inline bool readJsonDouble(od::value& v, double& out) {
    const std::string_view token = v.raw_json_token();
    double d = 0;
    if (v.get_double().get(d)) return false;
    const std::size_t sign = !token.empty() && token[0] == '-';
    if (token.size() > sign + 21 && token[sign] == '0' && token[sign + 1] == '.') {
        // simdjson took the text for a number, so it is one up to the first white space.
        const auto read = std::from_chars(token.data(), token.data() + token.size(), d);
        if (read.ec != std::errc()) return false;
        out = d;
        return true;
    }
    if (d != 0) {
        out = d;
        return std::fabs(d) < 9.2e18;
    }
    // A zero written as an integer ("0", "-0") is the integer 0; "-0.0" keeps its sign.
    std::size_t at = sign;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9')
        ++at;
    const bool fraction =
        at < token.size() && (token[at] == '.' || token[at] == 'e' || token[at] == 'E');
    out = fraction ? d : 0.0;
    return true;
}

// Whether nothing but white space follows the document's value.
inline bool atJsonEnd(od::document& document) {
    const char* location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

} // namespace vellicor
