#include "sampling/history/MetricDayDecoder.h"

#include "sampling/history/OnDemandFields.h"

#include <string>

namespace vellicor {

namespace {

enum Key : int {
    date,
    cpu,
    memory,
    memoryUsed,
    gpu,
    netIn,
    netOut,
    diskRead,
    diskWrite,
    power,
    cpuTemp,
    battery,
    unknown
};
constexpr unsigned required = (1u << power) - 1; // every key before the optional ones

Key keyOf(const char* key) {
    switch (key[0]) {
    case 'd':
        if (isJsonKey(key, "date")) return date;
        if (isJsonKey(key, "diskRead")) return diskRead;
        if (isJsonKey(key, "diskWrite")) return diskWrite;
        break;
    case 'c':
        if (isJsonKey(key, "cpu")) return cpu;
        if (isJsonKey(key, "cpuTemp")) return cpuTemp;
        break;
    case 'm':
        if (isJsonKey(key, "memory")) return memory;
        if (isJsonKey(key, "memoryUsed")) return memoryUsed;
        break;
    case 'g':
        if (isJsonKey(key, "gpu")) return gpu;
        break;
    case 'n':
        if (isJsonKey(key, "netIn")) return netIn;
        if (isJsonKey(key, "netOut")) return netOut;
        break;
    case 'p':
        if (isJsonKey(key, "power")) return power;
        break;
    case 'b':
        if (isJsonKey(key, "battery")) return battery;
        break;
    }
    return unknown;
}

// An optional figure: null and a missing key are both absent.
bool readOptional(od::value& v, std::optional<double>& out) {
    bool null = false;
    if (v.is_null().get(null)) return false;
    if (null) return true;
    double d = 0;
    if (!readJsonDouble(v, d)) return false;
    out = d;
    return true;
}

bool readPoint(od::object object, MetricPoint& p) {
    unsigned seen = 0;
    for (auto member : object) {
        od::field field;
        if (std::move(member).get(field)) return false;
        const Key key = keyOf(field.key().raw());
        if (key == unknown || (seen & (1u << key))) return false;
        seen |= 1u << key;
        od::value& v = field.value();
        bool read = false;
        switch (key) {
        case date: {
            double seconds = 0;
            read = readJsonDouble(v, seconds);
            p.date = timeFromSecondsSince1970(seconds);
            break;
        }
        case cpu:
            read = readJsonDouble(v, p.cpu);
            break;
        case memory:
            read = readJsonDouble(v, p.memory);
            break;
        case memoryUsed:
            read = !v.get_uint64().get(p.memoryUsed);
            break;
        case gpu:
            read = readJsonDouble(v, p.gpu);
            break;
        case netIn:
            read = readJsonDouble(v, p.netIn);
            break;
        case netOut:
            read = readJsonDouble(v, p.netOut);
            break;
        case diskRead:
            read = readJsonDouble(v, p.diskRead);
            break;
        case diskWrite:
            read = readJsonDouble(v, p.diskWrite);
            break;
        case power:
            read = readOptional(v, p.power);
            break;
        case cpuTemp:
            read = readOptional(v, p.cpuTemp);
            break;
        case battery:
            read = readOptional(v, p.battery);
            break;
        case unknown:
            break;
        }
        if (!read) return false;
    }
    return (seen & required) == required;
}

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
    for (auto element : array) {
        od::object object;
        if (element.get_object().get(object) || !readPoint(object, points.emplace_back()))
            return std::nullopt;
    }
    if (!atJsonEnd(document)) return std::nullopt;
    return points;
}

} // namespace vellicor
