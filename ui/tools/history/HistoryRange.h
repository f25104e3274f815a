#pragma once

// The periods the History page shows, from 1 hour to 1 year. A range is always that many
// seconds back from the present moment, not calendar days. Stored and passed around by their
// raw values; the enum's order is the order of the range buttons.

#include <array>
#include <optional>
#include <string_view>

namespace vellicor {

enum class HistoryRange { hour, day, week, month, quarter, year };

inline constexpr std::array<HistoryRange, 6> allHistoryRanges = {
    HistoryRange::hour,  HistoryRange::day,     HistoryRange::week,
    HistoryRange::month, HistoryRange::quarter, HistoryRange::year};

constexpr std::string_view rawValue(HistoryRange range) {
    constexpr std::string_view names[] = {"hour", "day", "week", "month", "quarter", "year"};
    return names[static_cast<int>(range)];
}

// Exactly the six raw values; any other text (a capitalised one, the empty one) gives none.
constexpr std::optional<HistoryRange> historyRangeFromRaw(std::string_view raw) {
    for (HistoryRange range : allHistoryRanges)
        if (rawValue(range) == raw) return range;
    return std::nullopt;
}

// "1 hour", "24 hours", "7 days", "30 days", "90 days", "1 year".
constexpr std::string_view label(HistoryRange range) {
    constexpr std::string_view labels[] = {"1 hour",  "24 hours", "7 days",
                                           "30 days", "90 days",  "1 year"};
    return labels[static_cast<int>(range)];
}

// How far back the range reaches, in seconds.
constexpr double historyRangeSeconds(HistoryRange range) {
    constexpr double seconds[] = {3600, 86400, 604800, 2592000, 7776000, 31536000};
    return seconds[static_cast<int>(range)];
}

} // namespace vellicor
