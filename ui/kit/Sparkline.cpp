/*
 * Turns a list of numbers into a smooth line over a fading area. On each paint the values set the
 * scale's top, sparklinePoints maps them into the plot, and the spline helpers make the area and
 * the line from the same points, so the two edges coincide.
 */
#include "ui/kit/Sparkline.h"

#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Spline.h"
#include "ui/kit/SystemColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr double minimumTop = 0.0001;

} // namespace

// Values {2, 10, 4} without a fixed top give 11.5. NaN and infinities are passed over, and a list
// of negative values falls back to the minimum; the result is never zero, so sparklinePoints can
// divide by it.
double sparklineTop(const std::vector<double>& values, std::optional<double> maxY) {
    if (maxY) return std::isfinite(*maxY) ? std::max(*maxY, minimumTop) : minimumTop;
    double largest = 0;
    for (double v : values)
        if (std::isfinite(v)) largest = std::max(largest, v);
    return std::max(1.15 * largest, minimumTop);
}

std::vector<QPointF> sparklinePoints(const std::vector<double>& values, double top, QSizeF size) {
    std::vector<QPointF> points;
    const std::size_t n = values.size();
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A value that is not finite is drawn as 0 rather than dropped, so the others keep their x
        // positions.
        const double v = std::isfinite(values[i]) ? values[i] : 0;
        const double x = n > 1 ? size.width() * double(i) / double(n - 1) : size.width() / 2;
        // y grows downwards: with a top of 10 and a height of 40, a value of 5 lands at 20. A
        // value above a fixed top gets a negative y.
        points.emplace_back(x, size.height() - size.height() * v / top);
    }
    return points;
}

void paintFadingArea(QPainter& painter, const QPainterPath& area, const QColor& color,
                     double topOpacity) {
    // The fade spans the area's own bounds, so the strongest colour is at the curve's highest
    // point, not at the plot's top.
    const QRectF bounds = area.boundingRect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, withOpacity(color, topOpacity));
    gradient.setColorAt(1, withOpacity(color, 0.02));
    painter.fillPath(area, gradient);
}

Sparkline::Sparkline(std::vector<double> values, const QColor& color, std::optional<double> maxY,
                     QWidget* parent)
    : QWidget(parent), values_(std::move(values)), color_(color), maxY_(maxY) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleRole(this, QAccessible::Chart);
}

void Sparkline::setValues(std::vector<double> values) {
    values_ = std::move(values);
    update();
}

void Sparkline::setMaxY(std::optional<double> maxY) {
    maxY_ = maxY;
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    if (values_.size() < 2) return; // one point makes no line
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The plot stands half a line in from the top and bottom, so a line along either edge
    // shows whole.
    const double inset = lineWidth / 2;
    painter.translate(0, inset);
    const QSizeF plot(width(), height() - 2 * inset);
    const auto points = sparklinePoints(values_, top(), plot);
    paintFadingArea(painter, splineArea(points, plot.height()), color_, 0.28);
    QPen pen(color_, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.strokePath(splinePath(points), pen);
}

} // namespace vellicor
