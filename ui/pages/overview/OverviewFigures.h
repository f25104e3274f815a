#pragma once

// What the overview page shows, each a function of the values it is drawn from: the hero's
// date, greeting, sentence and figures, the subtitles of the action tiles, the metric cards
// and the heartbeat's values. The page's widgets only lay these out.

#include "app/SidebarItem.h"
#include "model/MetricPoint.h"
#include "model/Snapshot.h"
#include "sampling/settings/MenuMetric.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

class Monitor;
struct CleanupItem;

// "Good morning" below 12, "Good afternoon" below 17, else "Good evening".
QString greeting(int hour);

// The first word of the full name, split at blanks; empty when it has none.
QString firstName(std::string_view fullName);

// The greeting, ", ", the first name and "."; without a first name the greeting and ".".
QString greetingLine(int hour, std::string_view fullName);

// The weekday, day and month, written the way the user's locale writes them, upper-cased:
// "THURSDAY, DECEMBER 17" in American English.
QString dateLine(const QDate& date);

// The sentence under the greeting: tight memory first, then a busy processor, then heat, else
// how many apps and processes run. The busiest apps come from the Monitor.
QString overviewSummary(const Snapshot& snapshot, const Monitor& monitor);

struct HeroStat {
    QString label;
    QString value;
    friend bool operator==(const HeroStat&, const HeroStat&) = default;
};

// "CPU" and "Memory" always, "Battery" with a battery, "Up" when the uptime is known.
std::vector<HeroStat> heroStats(const Snapshot& snapshot, std::optional<std::int64_t> uptimeDays);

// The bytes the Dev Cleanup scan found followed by " found", or "Developer caches" when it
// found none.
QString cleanupSubtitle(const std::vector<CleanupItem>& items);

// The busiest app (the first of `top`), " · " and its processor share; "—" with no app.
QString busiestSubtitle(const std::vector<AppUsage>& top);

// One card of the grid.
struct MetricCardData {
    MenuMetric metric = MenuMetric::cpu;
    QString value;
    QString detail;
    std::vector<double> values; // the chart's series, oldest first
    std::optional<double> maxY;
    bool warn = false;
    SidebarItem target = SidebarItem::cpu; // the page a click opens
    friend bool operator==(const MetricCardData&, const MetricCardData&) = default;
};

// The most points a card's chart shows.
inline constexpr std::size_t cardPoints = 90;
// The most points the heartbeat draws.
inline constexpr std::size_t heartbeatLength = 60;

// CPU, Memory, Network, Disk, then GPU, Battery and Temperature when the snapshot has them.
std::vector<MetricCardData> overviewMetricCards(const Snapshot& snapshot,
                                                const std::vector<MetricPoint>& points);

// The processor load of the newest points, oldest first.
std::vector<double> heartbeatValues(const std::vector<MetricPoint>& points);

} // namespace vellicor
