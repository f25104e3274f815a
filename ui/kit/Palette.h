#pragma once

// The app's fixed named colours. Each resource keeps one colour everywhere: in the sidebar,
// on its page, in its popover, in charts and in the tray. The fixed members are the same in
// light and dark windows; those made from the desktop's colours (window backgrounds) or from
// the foreground colour (card fill, grid lines) follow the palette they are asked with.

#include "model/AppTheme.h"

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QPalette>
#include <QPointF>
#include <QRectF>

namespace vellicor {

// A linear gradient in unit coordinates of whatever rectangle it fills: (0, 0) is the
// top-left corner, (1, 1) the bottom-right one.
struct KitGradient {
    QGradientStops stops;
    QPointF start{0, 0};
    QPointF end{1, 1};

    QLinearGradient in(const QRectF& rect) const;
};

// A theme's sRGB colour as a Qt colour.
QColor toColor(const RGB& rgb, double opacity = 1);

struct Palette {
    static QColor mint();  // 0.16, 0.80, 0.58: brand accent, overview tint
    static QColor azure(); // 0.16, 0.52, 0.98
    // Mint at the top-left corner to azure at the bottom-right one.
    static const KitGradient& brandGradient();

    static QColor windowBackground(const QPalette& palette);    // the desktop's window colour
    static QColor underPageBackground(const QPalette& palette); // the area behind pages
    static QColor cardFill(const QPalette& palette);            // foreground at 0.045
    static QColor gridLine(const QPalette& palette);            // foreground at 0.08

    static QColor blue();    // CPU, the user share of CPU
    static QColor rose();    // the system share of CPU
    static QColor purple();  // memory
    static QColor amber();   // disk, disk writes
    static QColor teal();    // network, incoming traffic, disk reads
    static QColor pink();    // outgoing traffic
    static QColor magenta(); // GPU
    static QColor green();   // battery and power
    static QColor orange();  // temperatures, fans, sensors
    static QColor red();     // diagnosis
    static QColor cyan();    // Dev Cleanup
    static QColor indigo();  // developer page
    static QColor violet();  // coding agents
    static QColor emerald(); // history
};

} // namespace vellicor
