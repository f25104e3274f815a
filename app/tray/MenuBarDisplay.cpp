/*
 * Turns the latest snapshot and the recent points into the text, bars and alarm flag of one tray
 * item. menuBarDisplay picks out the newest points, formats the current figure from the snapshot
 * and, for most metrics, takes the bars from the points, with small helpers doing the shared work
 * on the series. menuBarLabel then joins the resulting lines into one text. Nothing is kept
 * between calls.
 */
#include "app/tray/MenuBarDisplay.h"

#include "model/Formatters.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vellicor {

namespace {

// Rates below these draw against a fixed scale, so a quiet link or disk shows low bars and
// not its own noise blown up to full height.
constexpr double networkScaleFloor = 65536; // 64 KiB/s
constexpr double diskScaleFloor = 262144;   // 256 KiB/s

std::string percentText(double share) {
    return formatFixed(100 * share, 0) + "%";
}

// (value − low) / (high − low) within 0…1; 0 for an empty range or a result that is no number.
double fanFraction(const FanStats& fan) {
    // Written as a negation so that a NaN limit also gives 0. With limits of 1200 and 6000, 3600
    // rpm gives 2400 / 4800 = 0.5; a speed outside the limits is clamped to 0 or 1.
    if (!(fan.maxRPM > fan.minRPM)) return 0;
    const double f = (fan.rpm - fan.minRPM) / (fan.maxRPM - fan.minRPM);
    return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
}

// Gives one value for each point, so the result is as long as the input.
template <typename Value>
std::vector<double> each(std::span<const MetricPoint> points, Value value) {
    std::vector<double> out;
    out.reserve(points.size());
    for (const MetricPoint& p : points)
        out.push_back(value(p));
    return out;
}

// Drops the points without a value, so the result may be shorter than the input and a gap in the
// readings closes up.
template <typename Value>
std::vector<double> present(std::span<const MetricPoint> points, Value value) {
    std::vector<double> out;
    for (const MetricPoint& p : points)
        if (const std::optional<double> v = value(p)) out.push_back(*v);
    return out;
}

// Two series of rates over a common scale: the larger of `floor` and the largest rate.
MenuBarReadout rates(std::string first, std::string second, std::span<const MetricPoint> points,
                     double floor, double MetricPoint::*a, double MetricPoint::*b) {
    // Both series share one scale so that their bars can be compared. With a floor of 65536, a
    // rate of 32768 reaches half height; once a rate of 131072 is among the points, that one is
    // full height and 32768 falls to a quarter.
    double scale = floor;
    for (const MetricPoint& p : points)
        scale = std::max({scale, p.*a, p.*b});
    return {.lines = {std::move(first), std::move(second)},
            .series = each(points, [&](const MetricPoint& p) { return p.*a / scale; }),
            .secondSeries = each(points, [&](const MetricPoint& p) { return p.*b / scale; })};
}

} // namespace

std::vector<double> normalizedToMax(const std::vector<double>& values) {
    // Starting at 1 avoids a division by zero and leaves a series with nothing above 1 unchanged;
    // 50 and 100 become 0.5 and 1.
    double top = 1;
    for (double v : values)
        top = std::max(top, v);
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(v / top);
    return out;
}

std::string menuBarLabel(const MenuBarReadout& readout) {
    std::string text;
    for (const std::string& line : readout.lines) {
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

std::string menuBarLabelGuide(MenuMetric metric) {
    // Compact byte counts take four digits at most ("1023K"); percentages three.
    switch (metric) {
    case MenuMetric::cpu:
    case MenuMetric::memory:
    case MenuMetric::gpu:
        return "100%";
    case MenuMetric::network:
        return "↑1023M ↓1023M";
    case MenuMetric::disk:
        return "R 1023M W 1023M";
    case MenuMetric::battery:
        return "100% 100W";
    case MenuMetric::temperature:
        return "100°";
    case MenuMetric::fans:
        return "8888";
    }
    return {};
}

MenuBarReadout menuBarDisplay(MenuMetric metric, const Snapshot& s,
                              const std::vector<MetricPoint>& all) {
    // A span must not be asked for more elements than it has, hence the min: 10 points give 10
    // bars, 100 points give the newest 24.
    const std::span<const MetricPoint> points =
        std::span(all).last(std::min(all.size(), menuBarPoints));
    switch (metric) {
    case MenuMetric::cpu: {
        // The cap keeps the text at 100% or less. A user share of 0.5 and a system share of 0.4
        // give 0.9, which is past the mark of 0.85 and raises the flag.
        const double u = std::min(1.0, s.cpu.user + s.cpu.system);
        return {.lines = {percentText(u)},
                .series = each(points, [](const MetricPoint& p) { return p.cpu; }),
                .strained = u > 0.85};
    }
    case MenuMetric::memory: {
        // A total of zero gives 0% instead of a division by zero. The flag follows the pressure
        // level and not this share, so nearly full memory does not raise it by itself.
        const double used =
            s.memory.total == 0 ? 0 : double(s.memory.used()) / double(s.memory.total);
        return {.lines = {percentText(used)},
                .series = each(points, [](const MetricPoint& p) { return p.memory; }),
                .strained = s.memory.pressureLevel >= 2};
    }
    case MenuMetric::gpu: {
        // Without a GPU reading the text is 0% and the flag stays down.
        const double u = s.gpu ? s.gpu->utilization : 0;
        return {.lines = {percentText(u)},
                .series = each(points, [](const MetricPoint& p) { return p.gpu; }),
                .strained = u > 0.9};
    }
    case MenuMetric::network:
        return rates("↑" + formatBytesCompact(s.network.outRate),
                     "↓" + formatBytesCompact(s.network.inRate), points, networkScaleFloor,
                     &MetricPoint::netOut, &MetricPoint::netIn);
    case MenuMetric::disk:
        return rates("R " + formatBytesCompact(s.disk.readRate),
                     "W " + formatBytesCompact(s.disk.writeRate), points, diskScaleFloor,
                     &MetricPoint::diskRead, &MetricPoint::diskWrite);
    case MenuMetric::battery: {
        // Without a battery there are no bars either, and the flag keeps its default of false.
        if (!s.battery) return {.lines = {"AC"}};
        const BatteryStats& b = *s.battery;
        // The system's power is preferred; failing that, the battery's own figure is used without
        // its sign, so −12 shows as 12W. At 0.5 W or less the watts are left out.
        const double watts = b.systemWatts.value_or(std::abs(b.batteryWatts));
        std::string text = percentText(b.percent);
        if (watts > 0.5) text += " " + formatFixed(watts, 0) + "W";
        return {.lines = {std::move(text)},
                .series = present(points, [](const MetricPoint& p) { return p.battery; }),
                .strained = !b.onAC && b.percent < 0.15};
    }
    case MenuMetric::temperature: {
        // The thermal state can raise the flag by itself, even when there is no temperature
        // reading.
        const std::optional<double> t = s.sensors.cpuTemperature;
        const std::string& state = s.sensors.thermalState;
        return {.lines = {t ? formatFixed(*t, 0) + "°" : "—"},
                .series = normalizedToMax(
                    present(points, [](const MetricPoint& p) { return p.cpuTemp; })),
                .strained = (t && *t > 95) || state == "Serious" || state == "Critical"};
    }
    case MenuMetric::fans: {
        const std::vector<FanStats>& fans = s.sensors.fans;
        // Here the bars are one for each fan at its present speed, not a history, so the points
        // are not used.
        std::vector<double> fractions;
        double fastest = 0;
        for (const FanStats& f : fans) {
            fractions.push_back(fanFraction(f));
            fastest = std::max(fastest, f.rpm);
        }
        // The fastest fan stands for all of them: speeds of 0 and 2100 show as 2100. Off needs
        // every fan below 1 rpm, and the dash means that no fan was reported.
        std::string text = fans.empty() ? "—" : fastest < 1 ? "Off" : formatFixed(fastest, 0);
        return {.lines = {std::move(text)}, .series = std::move(fractions)};
    }
    }
    return {};
}

} // namespace vellicor
