#pragma once

// One point of whole-machine history, condensed from a Snapshot: the figures the live charts,
// the menu-bar graphs and the minute history need. Its JSON form in the history files writes
// `date` as seconds since 1970 (DateForm::secondsSince1970).

#include "model/Record.h"
#include "model/Snapshot.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellicor {

struct MetricPoint {
    Time date{};
    double cpu = 0;    // user + system share, at most 1
    double memory = 0; // used / total, 0 when total is 0
    std::uint64_t memoryUsed = 0;
    double gpu = 0; // 0 without a GPU
    double netIn = 0;
    double netOut = 0;
    double diskRead = 0;
    double diskWrite = 0;
    std::optional<double> power;   // the system's draw in watts
    std::optional<double> cpuTemp; // degrees Celsius
    std::optional<double> battery; // charge, share

    Time id() const { return date; }

    static MetricPoint from(const Snapshot& snapshot);

    // One point dated `date` holding the averages of `points`; an optional figure is the mean
    // of the points that have it and absent when none does.
    static MetricPoint aggregate(Time date, const std::vector<MetricPoint>& points);

    static constexpr auto fields() {
        return std::make_tuple(
            field("date", &MetricPoint::date), field("cpu", &MetricPoint::cpu),
            field("memory", &MetricPoint::memory), field("memoryUsed", &MetricPoint::memoryUsed),
            field("gpu", &MetricPoint::gpu), field("netIn", &MetricPoint::netIn),
            field("netOut", &MetricPoint::netOut), field("diskRead", &MetricPoint::diskRead),
            field("diskWrite", &MetricPoint::diskWrite), field("power", &MetricPoint::power),
            field("cpuTemp", &MetricPoint::cpuTemp), field("battery", &MetricPoint::battery));
    }
    friend bool operator==(const MetricPoint& a, const MetricPoint& b) {
        return recordEquals(a, b);
    }
};

} // namespace vellicor
