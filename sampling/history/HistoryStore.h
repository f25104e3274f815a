#pragma once

// The minute history of the whole machine: the points of each sample are averaged per
// minute, and each finished minute is added to the file of its local day in the folder
// "History" ("yyyy-MM-dd.json", a JSON array of MetricPoint dated in seconds since 1970).
// The history page reads the files back, thinned to a chart-sized number of points; tavry-mcp
// reads them directly; the settings prune, erase and size them.
//
// Main thread only. Every finished minute rewrites its whole day file, atomically, on the
// history writer; the bytes are made before the hand-off, so the writer touches no field.
// The history writer is one serial queue that both history stores hand their file work to,
// so two jobs never touch the same file at once and a day's compaction never overlaps an
// append.

#include "model/MetricPoint.h"
#include "sampling/SerialQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

class HistoryStore {
public:
    using Clock = std::function<Time()>;
    // Gives the folder "History", creating it when it is missing.
    using FolderURL = std::function<std::filesystem::path()>;

    HistoryStore(FolderURL folder, Clock clock, SerialQueue& writer);

    // Adds one sample's point to the open minute. When the point belongs to another minute,
    // the open minute is closed first: its average, dated at the minute's start, is added to
    // its day file. The minute still open when the app quits is never written.
    void record(const MetricPoint& point);

    // Deletes the day files whose day starts more than max(days, 1) calendar days before now;
    // files whose names are not day names stay.
    void prune(std::int64_t days);

    // The stored minutes from `since` on, in time order; when there are more than
    // `maxPoints`, averaged into equal-width time buckets, each dated at its first minute.
    std::vector<MetricPoint> points(Time since, std::int64_t maxPoints) const;

    // Erases the whole folder. The open minute stays and is written when it closes.
    void clear();

    // The total size in bytes of the files in the folder.
    std::uint64_t diskUsage() const;

    // The points of one day file. A missing or unreadable file and one that holds no JSON
    // array read as empty; bytes before the array (a byte-order mark, a stray prefix) are
    // passed over, and an element that is not a whole MetricPoint (wrong type, a number JSON
    // cannot hold, cut off at the end of a truncated file) is skipped and the rest kept.
    static std::vector<MetricPoint> readDayFile(const std::filesystem::path& file);

private:
    struct DayRead {
        std::vector<MetricPoint> points;
        bool damaged = false; // the file holds more than could be read from it
    };
    static DayRead readDay(const std::filesystem::path& file);
    void append(const MetricPoint& minute);

    FolderURL folder_;
    Clock clock_;
    SerialQueue& writer_;

    std::vector<MetricPoint> pending_;
    std::optional<Time> pendingMinute_;
    std::vector<MetricPoint> today_;
    std::string todayKey_;
    bool setAside_ = false; // today's file is damaged: kept as NAME.bad before the next write
};

} // namespace vellicor
