#include "sampling/history/MetricDayDecoder.h"

#include "sampling/history/OnDemandFields.h"

#include <string>

namespace vellicor {

namespace {

// A point holds no shared texts.
struct NoNames {
    SharedString operator()(std::string_view text) const { return SharedString(text); }
};

// One parser and padded copy per thread, kept from file to file: a year is 365 files.
struct ThreadParser {
    od::parser parser;
    std::string padded;
};

} // namespace

std::optional<std::vector<MetricPoint>> MetricDayDecoder::decode(std::string_view text) {
    thread_local ThreadParser thread;
    thread.padded.assign(text);
    thread.padded.append(simdjson::SIMDJSON_PADDING, '\0');
    od::document document;
    od::array array;
    if (thread.parser.iterate(thread.padded.data(), text.size(), thread.padded.size())
            .get(document) ||
        document.get_array().get(array))
        return std::nullopt;
    std::vector<MetricPoint> points;
    // A minute's point is about 250 bytes of text.
    points.reserve(text.size() / 200 + 1);
    NoNames names;
    OnDemandRecords<NoNames> reader{names};
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object) || !reader.readRecord(object, points.emplace_back()))
            return std::nullopt;
    }
    if (!atJsonEnd(document)) return std::nullopt;
    return points;
}

} // namespace vellicor
