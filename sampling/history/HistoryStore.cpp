#include "sampling/history/HistoryStore.h"

#include "model/JsonDecoder.h"
#include "model/SharedFolder.h"
#include "platform/FileSystem.h"
#include "sampling/history/LocalCalendar.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace vellicor {

namespace {

namespace fs = std::filesystem;

bool finite(double v) {
    return std::isfinite(v);
}

// The point as it can be stored: an optional figure that is not a finite number is left out;
// a point whose required figure is not finite cannot be stored at all. Such a point must
// never enter the day's list, or every later write of the day would fail to encode.
std::optional<MetricPoint> storable(MetricPoint p) {
    if (!finite(p.cpu) || !finite(p.memory) || !finite(p.gpu) || !finite(p.netIn) ||
        !finite(p.netOut) || !finite(p.diskRead) || !finite(p.diskWrite))
        return std::nullopt;
    for (auto member : {&MetricPoint::power, &MetricPoint::cpuTemp, &MetricPoint::battery}) {
        auto& figure = p.*member;
        if (figure && !finite(*figure)) figure.reset();
    }
    return p;
}

// The texts of the elements of a JSON array, found without parsing them, so that each can be
// read on its own: an element that is damaged (a number JSON cannot hold, a value cut off at
// the end of a truncated file) then costs only itself. Text that does not start an array has
// no elements.
std::vector<std::string_view> arrayElements(std::string_view text) {
    std::vector<std::string_view> elements;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i == text.size() || text[i] != '[') return elements;
    ++i;
    std::size_t start = i;
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            elements.push_back(text.substr(start, i - start));
            if (c == ']') return elements;
            start = i + 1;
        }
    }
    // Cut off before the closing bracket: the last element may be whole or a fragment; the
    // parser tells which.
    elements.push_back(text.substr(start));
    return elements;
}

fs::path dayFile(const fs::path& folder, const std::string& key) {
    return folder / (key + ".json");
}

} // namespace

HistoryStore::HistoryStore(FolderURL folder, Clock clock, SerialQueue& writer)
    : folder_(std::move(folder)), clock_(std::move(clock)), writer_(writer) {}

void HistoryStore::record(const MetricPoint& point) {
    const Time minute = LocalCalendar::startOfMinute(point.date);
    if (pendingMinute_ && *pendingMinute_ != minute && !pending_.empty()) {
        append(MetricPoint::aggregate(*pendingMinute_, pending_));
        pending_.clear();
    }
    pendingMinute_ = minute;
    pending_.push_back(point);
}

void HistoryStore::append(const MetricPoint& minute) {
    const std::string key = LocalCalendar::dayName(minute.date);
    if (key != todayKey_) {
        todayKey_ = key;
        auto read = readDay(dayFile(folder_(), key));
        today_ = std::move(read.points);
        setAside_ = read.damaged;
    }
    auto point = storable(minute);
    if (!point) return; // this minute is lost; the day's file stays writable
    today_.push_back(*point);
    auto bytes = encodeJson(today_, DateForm::secondsSince1970);
    if (!bytes) return;
    writer_.async([file = dayFile(folder_(), key), bytes = std::move(*bytes),
                   setAside = std::exchange(setAside_, false)] {
        // The new file holds only what could be read of the old one: the rest stays on disk.
        if (setAside) {
            fs::path bad = file;
            bad += ".bad";
            if (std::rename(file.c_str(), bad.c_str()) != 0 && errno != ENOENT) return;
        }
        writeFileAtomically(file, bytes);
    });
}

std::vector<MetricPoint> HistoryStore::readDayFile(const fs::path& file) {
    return readDay(file).points;
}

HistoryStore::DayRead HistoryStore::readDay(const fs::path& file) {
    DayRead read;
    auto text = readFile(file);
    if (!text || text->empty()) return read;
    // The file is read whole, and element by element when one of its points is damaged, by
    // the thread's decoder, which keeps its buffers from file to file: a year is 365 files.
    JsonDecoder<>& decoder = threadJsonDecoder();
    // A minute's point is about 250 bytes of text: room for the day's points at once.
    read.points.reserve(text->size() / 200 + 1);
    if (decoder.decode(*text, read.points, DateForm::secondsSince1970)) return read;
    read.points.clear();
    read.damaged = true;
    // Whatever comes before the array (a byte-order mark, stray bytes) costs only itself.
    std::string_view rest = *text;
    if (const auto open = rest.find('['); open != std::string_view::npos) rest.remove_prefix(open);
    for (std::string_view element : arrayElements(rest)) {
        // One bad point costs only itself.
        if (auto point = decodeJson<MetricPoint>(element, DateForm::secondsSince1970))
            read.points.push_back(std::move(*point));
    }
    return read;
}

void HistoryStore::prune(std::int64_t days) {
    const Time current = clock_();
    const int back = static_cast<int>(std::clamp<std::int64_t>(days, 1, 1'000'000));
    const Time cutoff = LocalCalendar::addingDays(current, -back).value_or(current);
    const fs::path folder = folder_();
    for (const auto& name : listFolder(folder)) {
        const fs::path entry = folder / name;
        // A day's file goes with the damaged one kept beside it ("2026-03-10.json.bad").
        std::string_view file = name;
        if (file.ends_with(".json.bad")) file.remove_suffix(4);
        auto day = LocalCalendar::parseDayName(fs::path(file).stem().string());
        if (day && *day < cutoff) {
            std::error_code ignored;
            fs::remove_all(entry, ignored);
        }
    }
}

std::vector<MetricPoint> HistoryStore::points(Time since, std::int64_t maxPoints) const {
    std::vector<MetricPoint> collected;
    const fs::path folder = folder_();
    std::optional<Time> day = LocalCalendar::startOfDay(since);
    while (day && *day <= clock_()) {
        for (auto& p : readDayFile(dayFile(folder, LocalCalendar::dayName(*day))))
            if (p.date >= since) collected.push_back(std::move(p));
        day = LocalCalendar::addingDays(*day, 1);
    }
    const std::int64_t m = std::max<std::int64_t>(maxPoints, 1);
    if (static_cast<std::int64_t>(collected.size()) <= m) return collected;

    const double width = secondsSince1970(clock_()) - secondsSince1970(since);
    const double bucketWidth = width / static_cast<double>(m);
    std::map<std::int64_t, std::vector<MetricPoint>> buckets;
    for (auto& p : collected) {
        std::int64_t k = 0;
        if (bucketWidth > 0) {
            const double index =
                std::trunc((secondsSince1970(p.date) - secondsSince1970(since)) / bucketWidth);
            k = static_cast<std::int64_t>(std::clamp(index, -9e18, 9e18));
        }
        buckets[k].push_back(std::move(p));
    }
    std::vector<MetricPoint> thinned;
    thinned.reserve(buckets.size());
    for (const auto& [k, members] : buckets)
        thinned.push_back(MetricPoint::aggregate(members.front().date, members));
    return thinned;
}

void HistoryStore::clear() {
    std::error_code ignored;
    fs::remove_all(folder_(), ignored);
    today_.clear();
    todayKey_.clear();
}

std::uint64_t HistoryStore::diskUsage() const {
    const fs::path folder = folder_();
    std::uint64_t total = 0;
    for (const auto& name : listFolder(folder)) {
        struct stat st {};
        if (::lstat((folder / name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += static_cast<std::uint64_t>(st.st_size);
    }
    return total;
}

} // namespace vellicor
