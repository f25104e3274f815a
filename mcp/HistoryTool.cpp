/*
 * Walks the local days from the cutoff to now, reads one JSON file for each and keeps the readings
 * that are recent enough. Every measure is then reduced to a mean and a peak. A day whose file is
 * absent or cannot be decoded adds nothing, so a gap shows only as a lower count of readings.
 */
#include "mcp/HistoryTool.h"

#include "mcp/McpTools.h"
#include "model/Formatters.h"
#include "model/JsonDecoder.h"
#include "model/ReadFile.h"
#include "model/SharedFolder.h"

#include <algorithm>
#include <ctime>
#include <numeric>

namespace vellicor {

namespace {

constexpr double kMebibyte = 1048576.0;

// Local midnight at the start of the day that holds `t`.
std::optional<std::time_t> startOfLocalDay(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // Lets mktime decide whether daylight saving applies at midnight, which can differ from the
    // state at `t`.
    tm.tm_isdst = -1;
    std::time_t start = std::mktime(&tm);
    if (start == -1) return std::nullopt;
    return start;
}

// Local midnight of the next day.
std::optional<std::time_t> startOfNextLocalDay(std::time_t dayStart) {
    std::tm tm{};
    if (!localtime_r(&dayStart, &tm)) return std::nullopt;
    // mktime carries an overflowing day, so 32 January becomes 1 February. Counting by calendar
    // day instead of adding 86,400 seconds also holds on days of 23 or 25 hours.
    tm.tm_mday += 1;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    std::time_t next = std::mktime(&tm);
    // The loop in historyText() depends on moving forward; a result no later than `dayStart` would
    // keep it from ending.
    if (next == -1 || next <= dayStart) return std::nullopt;
    return next;
}

std::time_t toTimeT(Time t) {
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::floor<std::chrono::seconds>(t)));
}

// `value` returns an optional, and readings without one are left out rather than counted as 0: an
// average of power covers only the minutes that recorded it.
std::vector<double> collect(const std::vector<HistoryReading>& readings, auto value) {
    std::vector<double> out;
    out.reserve(readings.size());
    for (const auto& r : readings)
        if (auto v = value(r)) out.push_back(*v);
    return out;
}

} // namespace

// For 0.1, 0.2 and 0.6 this gives "avg 0.30, max 0.60".
std::string statsText(const std::vector<double>& values) {
    if (values.empty()) return "n/a";
    double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double peak = *std::max_element(values.begin(), values.end());
    return "avg " + formatFixed(mean, 2) + ", max " + formatFixed(peak, 2);
}

std::string historyText(std::int64_t hours, Time now) {
    const Time cutoff = now - std::chrono::seconds(hours * 3600);
    std::vector<HistoryReading> readings;

    // Starts at the midnight before the cutoff, as files cover whole days. At 10:00 with 24 hours,
    // yesterday's and today's files are read, and the date test below drops yesterday's readings
    // from before 10:00.
    std::optional<std::time_t> day = startOfLocalDay(toTimeT(cutoff));
    const std::time_t end = toTimeT(now);
    while (day && *day <= end) {
        const auto file = historyFolderURL() /
                          (localDayString(std::chrono::system_clock::from_time_t(*day)) + ".json");
        if (auto text = readFile(file)) {
            if (auto points =
                    decodeJson<std::vector<HistoryReading>>(*text, DateForm::secondsSince1970)) {
                for (auto& p : *points)
                    if (p.date >= cutoff) readings.push_back(std::move(p));
            }
        }
        day = startOfNextLocalDay(*day);
    }

    // Returning here also keeps `busiest` valid, since max_element on an empty list gives end().
    if (readings.empty()) return "No history for that period yet.";

    // The first of the readings with the highest CPU, in collected order.
    auto busiest = std::max_element(readings.begin(), readings.end(),
                                    [](const auto& a, const auto& b) { return a.cpu < b.cpu; });
    // Wrapped in an optional because collect() expects one; 5,242,880 bytes become 5.
    auto mb = [](double bytes) { return std::optional<double>(bytes / kMebibyte); };

    std::string out = std::to_string(readings.size()) + " minute readings over the last " +
                      std::to_string(hours) + "h.\nCPU (0\u20131): ";
    out += statsText(collect(readings, [](const auto& r) { return std::optional(r.cpu); }));
    out += " \u2014 busiest minute " +
           formatLocalized(busiest->date, DateStyle::shortStyle, DateStyle::shortStyle);
    out += "\nMemory used (0\u20131): " +
           statsText(collect(readings, [](const auto& r) { return std::optional(r.memory); }));
    out += "\nDownload MB/s: " +
           statsText(collect(readings, [&](const auto& r) { return mb(r.netIn); }));
    out += "\nUpload MB/s: " +
           statsText(collect(readings, [&](const auto& r) { return mb(r.netOut); }));
    out += "\nDisk write MB/s: " +
           statsText(collect(readings, [&](const auto& r) { return mb(r.diskWrite); }));
    out += "\nPower W: " + statsText(collect(readings, [](const auto& r) { return r.power; }));
    out += "\nCPU temperature \u00B0C: " +
           statsText(collect(readings, [](const auto& r) { return r.cpuTemp; }));
    return out;
}

} // namespace vellicor
