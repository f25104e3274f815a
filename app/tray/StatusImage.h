#pragma once

// The picture a tray item shows: its symbol, its readout text and a small bar graph of the
// recent history, 22 points high and as wide as what it shows. Drawn in the panel's foreground
// colour (light on a dark panel, dark on a light one), or all in red while the metric is
// strained. A pure function of its arguments.

#include "app/tray/MenuBarDisplay.h"
#include "sampling/settings/MenuMetric.h"

#include <QColor>
#include <QImage>
#include <QString>

namespace vellicor {

inline constexpr int statusImageHeight = 22;

// What the picture shows and how wide each part is (points).
struct StatusImageLayout {
    bool icon = false;
    bool text = false;
    bool graph = false;
    double iconWidth = 0;
    double textWidth = 0;
    double graphWidth = 0;
    double width = 0; // the picture's width: at least 14
};

StatusImageLayout statusImageLayout(const MenuBarReadout& readout, MenuMetric metric,
                                    MenuStyle style, bool showIcons);

// The symbol name of a metric: its tray icon's, its popover's and its overview card's.
QString metricSymbol(MenuMetric metric);

// The colours a picture is drawn in: `foreground` while not strained (the panel's text
// colour), `red` while strained.
struct StatusImageColors {
    QColor foreground;
    QColor red;
};

// The picture at `dpr` device pixels per point (its device pixel ratio is set to it).
QImage statusImage(const MenuBarReadout& readout, MenuMetric metric, MenuStyle style,
                   bool showIcons, const StatusImageColors& colors, double dpr);

} // namespace vellicor
