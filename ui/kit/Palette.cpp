/*
 * Supplies fixed colours from literal components, and derives the background, card and grid
 * colours from the QPalette passed in at the call. Nothing derived is stored, so a caller sees a
 * desktop theme change once it asks again with the new palette.
 */
#include "ui/kit/Palette.h"

#include "ui/kit/SystemColors.h"

namespace vellicor {

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

} // namespace

// Scales the unit points to the rectangle's size and shifts them by its corner. With start (0, 0)
// and end (1, 1), a 200 by 100 rectangle at (10, 20) gets a gradient from (10, 20) to (210, 120).
QLinearGradient KitGradient::in(const QRectF& rect) const {
    QLinearGradient gradient(
        rect.left() + start.x() * rect.width(), rect.top() + start.y() * rect.height(),
        rect.left() + end.x() * rect.width(), rect.top() + end.y() * rect.height());
    gradient.setStops(stops);
    return gradient;
}

// Opacity must lie within 0 to 1, because QColor answers an alpha outside it with an invalid
// colour.
QColor toColor(const RGB& c, double opacity) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(opacity));
}

QColor Palette::mint() {
    return rgb(0.16, 0.80, 0.58);
}
QColor Palette::azure() {
    return rgb(0.16, 0.52, 0.98);
}

const KitGradient& Palette::brandGradient() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const KitGradient gradient{{{0.0, mint()}, {1.0, azure()}}, {0, 0}, {1, 1}};
    return gradient;
}

QColor Palette::windowBackground(const QPalette& palette) {
    return palette.color(QPalette::Window);
}

QColor Palette::underPageBackground(const QPalette& palette) {
    // Qt names no colour for the area behind pages; it is the window colour pushed a little
    // towards the foreground, so pages stand out from it in light and dark windows alike.
    const QColor window = palette.color(QPalette::Window);
    const QColor text = primaryColor(palette);
    // Each channel moves 6% of the way to the text colour: a white window at 1.0 with black text
    // gives 0.94, a dark one at 0.2 with white text gives 0.248. The result is opaque whatever
    // alpha the text colour has.
    const double t = 0.06;
    return QColor::fromRgbF(float(window.redF() + (text.redF() - window.redF()) * t),
                            float(window.greenF() + (text.greenF() - window.greenF()) * t),
                            float(window.blueF() + (text.blueF() - window.blueF()) * t));
}

QColor Palette::cardFill(const QPalette& palette) {
    return withOpacity(primaryColor(palette), 0.045);
}

QColor Palette::gridLine(const QPalette& palette) {
    return withOpacity(primaryColor(palette), 0.08);
}

QColor Palette::blue() {
    return rgb(0.20, 0.55, 1.00);
}
QColor Palette::rose() {
    return rgb(0.95, 0.35, 0.40);
}
QColor Palette::purple() {
    return rgb(0.58, 0.40, 0.98);
}
QColor Palette::amber() {
    return rgb(0.98, 0.60, 0.16);
}
QColor Palette::teal() {
    return rgb(0.12, 0.76, 0.62);
}
QColor Palette::pink() {
    return rgb(0.96, 0.40, 0.56);
}
QColor Palette::magenta() {
    return rgb(0.92, 0.36, 0.82);
}
QColor Palette::green() {
    return rgb(0.28, 0.78, 0.34);
}
QColor Palette::orange() {
    return rgb(1.00, 0.45, 0.20);
}
QColor Palette::red() {
    return rgb(0.98, 0.36, 0.30);
}
QColor Palette::cyan() {
    return rgb(0.10, 0.66, 0.85);
}
QColor Palette::indigo() {
    return rgb(0.36, 0.42, 0.95);
}
QColor Palette::violet() {
    return rgb(0.70, 0.36, 0.95);
}
QColor Palette::emerald() {
    return rgb(0.20, 0.70, 0.40);
}

} // namespace vellicor
