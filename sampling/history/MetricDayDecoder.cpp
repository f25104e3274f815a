#include "sampling/history/MetricDayDecoder.h"

#include "sampling/history/RecordReader.h"

#include <string>

namespace vellicor {

namespace {

// A point holds no shared texts.
struct NoNames {
    SharedString operator()(std::string_view text) const { return SharedString(text); }
};

// One reader per thread, kept from file to file with its buffers: a year is 365 files.
struct ThreadReader {
    NoNames names;
    RecordReader<NoNames> reader{names};
};

} // namespace

std::optional<std::vector<MetricPoint>> MetricDayDecoder::decode(std::string_view text) {
    thread_local ThreadReader thread;
    std::vector<MetricPoint> points;
    // A minute's point is about 250 bytes of text.
    points.reserve(text.size() / 200 + 1);
    if (!thread.reader.read(text, points)) return std::nullopt;
    return points;
}

} // namespace vellicor
