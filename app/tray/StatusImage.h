#pragma once

// The picture a tray item shows in the square slot a panel gives it (16 to 48 pixels a side):
// either a small bar chart of the recent history filling the square, or the readout's figures
// in digits as large as the square holds, without a unit where none fits ("36" for 36 %,
// "1.2M"; network and disk stack their two figures). Drawn in the panel's foreground colour
// (light on a dark panel, dark on a light one), or all in red while the metric is strained.
// Pure functions of their arguments.

#include "app/tray/MenuBarDisplay.h"
#include "sampling/settings/MenuMetric.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

namespace vellicor {

// The side panels draw tray icons at most often, in pixels.
inline constexpr int statusImageSide = 22;

// What a square picture shows.
enum class StatusPicture { graph, value };

// The picture for the "Show as" style: "graph" is the chart and "value" the figures; "both"
// is the chart where the host shows the readout as a label beside it, and the figures where
// it does not. A chart with no history to draw shows the figures instead.
StatusPicture statusPicture(const MenuBarReadout& readout, MenuStyle style, bool hostShowsLabels);

// The figures a "value" picture shows, one per readout line: the number and its magnitude
// ("1.2M") without the arrow, letter, percent or degree sign around it, and at most three
// digits before a magnitude ("1023K" is "1.0M").
std::vector<QString> squareFigures(const MenuBarReadout& readout);

// The symbol name of a metric: its popover's and its overview card's.
QString metricSymbol(MenuMetric metric);

// The colours a picture is drawn in: `foreground` while not strained (the panel's text
// colour), `red` while strained.
struct StatusImageColors {
    QColor foreground;
    QColor red;
};

// The picture, `side` × `side` device pixels.
QImage statusImage(const MenuBarReadout& readout, MenuMetric metric, StatusPicture picture,
                   const StatusImageColors& colors, int side);

} // namespace vellicor
