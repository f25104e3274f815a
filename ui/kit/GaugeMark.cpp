/*
 * Draws a white speedometer dial. One function works out every angle, length and point from a
 * size, a line width and a value, relative to a frame at the origin; the painting moves the points
 * into place and draws track, value arc, needle and hub in that order, so the hub covers the
 * needle's root. The widget only keeps the line width and value and paints into its whole
 * rectangle.
 */
#include "ui/kit/GaugeMark.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vellicor {

GaugeGeometry gaugeGeometry(QSizeF size, double lineWidth, double value) {
    GaugeGeometry g;
    g.centre = QPointF(size.width() / 2, size.height() / 2);
    // Half of a stroke lies outside its circle, so the radius gives up half a line width: a side
    // of 64 with a line of 6 gives 32 - 3 = 29.
    g.radius = std::min(size.width(), size.height()) / 2 - lineWidth / 2;
    g.trackStart = 135;
    g.trackEnd = 405;
    // A value of 0.68 gives 135 + 183.6 = 318.6°, up and to the right. Nothing is clamped, so a
    // value above 1 runs past the track's end.
    g.valueAngle = 135 + 270 * value;
    const double a = g.valueAngle * M_PI / 180;
    g.needleTip = g.centre + 0.7 * g.radius * QPointF(std::cos(a), std::sin(a));
    g.needleWidth = 0.8 * lineWidth;
    g.hubDiameter = 1.6 * lineWidth;
    return g;
}

namespace {

// An arc about `g.centre` from `from` to `to` degrees, clockwise on screen.
QPainterPath arc(const GaugeGeometry& g, double from, double to) {
    const QRectF circle(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius,
                        2 * g.radius);
    QPainterPath path;
    // Qt counts angles counter-clockwise on screen: the same direction, negated.
    path.arcMoveTo(circle, -from);
    // The path already stands at the arc's start, so no joining line is added. The full track
    // sweeps -(405 - 135) = -270°.
    path.arcTo(circle, -from, -(to - from));
    return path;
}

} // namespace

void paintGauge(QPainter& painter, const QRectF& frame, double lineWidth, double value) {
    GaugeGeometry g = gaugeGeometry(frame.size(), lineWidth, value);
    // Only the two points depend on where the frame lies; the lengths and angles stay as they are.
    g.centre += frame.topLeft();
    g.needleTip += frame.topLeft();
    // A line as wide as the shorter side leaves no circle, and nothing is drawn.
    if (g.radius <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    auto pen = [](double alpha, double width) {
        QPen p(QColor::fromRgbF(1, 1, 1, float(alpha)), width, Qt::SolidLine, Qt::RoundCap,
               Qt::MiterJoin);
        p.setMiterLimit(10);
        return p;
    };
    painter.strokePath(arc(g, g.trackStart, g.trackEnd), pen(0.35, lineWidth));
    if (g.valueAngle != g.trackStart)
        painter.strokePath(arc(g, g.trackStart, g.valueAngle), pen(1, lineWidth));
    painter.setPen(pen(1, g.needleWidth));
    painter.drawLine(g.centre, g.needleTip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(g.centre, g.hubDiameter / 2, g.hubDiameter / 2);
    painter.restore();
}

GaugeMark::GaugeMark(double lineWidth, double value, QWidget* parent)
    : QWidget(parent), lineWidth_(lineWidth), value_(value) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void GaugeMark::setValue(double value) {
    value_ = value;
    update();
}

void GaugeMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintGauge(painter, rect(), lineWidth_, value_);
}

} // namespace vellicor
