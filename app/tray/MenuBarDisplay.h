#pragma once

// What one tray item shows of its metric: one or two short lines of text, the recent history
// as bar heights, and whether the metric needs attention (the item then turns red). A pure
// function of the latest snapshot and the last points; the tray redraws from it after every
// sample.

#include "model/MetricPoint.h"
#include "model/Snapshot.h"
#include "sampling/settings/MenuMetric.h"

#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct MenuBarReadout {
    std::vector<std::string> lines; // two only for network and disk
    std::vector<double> series;     // bar heights, fractions of the graph's height, oldest first
    std::optional<std::vector<double>> secondSeries; // drawn over the first (network, disk)
    bool strained = false;

    friend bool operator==(const MenuBarReadout&, const MenuBarReadout&) = default;
};

// How many of the newest points the bars show.
inline constexpr std::size_t menuBarPoints = 24;

// The readout of `metric` from the snapshot and the last 24 of `points` (oldest first).
MenuBarReadout menuBarDisplay(MenuMetric metric, const Snapshot& snapshot,
                              const std::vector<MetricPoint>& points);

// The readout as one line of text, its lines joined by a space: a panel's label beside the
// icon ("36%", "↑1.5M ↓200K").
std::string menuBarLabel(const MenuBarReadout& readout);

// The widest label `metric` may show, so a panel can keep the label's room steady.
std::string menuBarLabelGuide(MenuMetric metric);

// Every value over the larger of 1 and the largest value.
std::vector<double> normalizedToMax(const std::vector<double>& values);

} // namespace vellicor
