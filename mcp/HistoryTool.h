#pragma once

// The "history" tool: averages and peaks of the minute history over the last hours, read
// from the day files in the "History" folder of the shared folder.

#include "model/Record.h"
#include "model/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// The members of a minute-history point that the tool reads; the others are ignored, so a
// day file stays readable whatever else its points carry.
struct HistoryReading {
    Time date{}; // seconds since 1970 in the file
    double cpu = 0;
    double memory = 0;
    double netIn = 0;
    double netOut = 0;
    double diskWrite = 0;
    std::optional<double> power;
    std::optional<double> cpuTemp;

    static constexpr auto fields() {
        return std::make_tuple(
            field("date", &HistoryReading::date), field("cpu", &HistoryReading::cpu),
            field("memory", &HistoryReading::memory), field("netIn", &HistoryReading::netIn),
            field("netOut", &HistoryReading::netOut),
            field("diskWrite", &HistoryReading::diskWrite), field("power", &HistoryReading::power),
            field("cpuTemp", &HistoryReading::cpuTemp));
    }
};

// "n/a" for no values, else "avg 0.25, max 0.90".
std::string statsText(const std::vector<double>& values);

// The answer for the last `hours` hours (already bounded to 1...8760) before `now`.
std::string historyText(std::int64_t hours, Time now);

} // namespace vellicor
