#pragma once

// A small area-and-line chart of a list of numbers, without axes: the rail's CPU trace and
// the overview cards' trends. The scale runs from 0 to a fixed top or, without one, to 1.15
// times the largest value.

#include <QColor>
#include <QWidget>
#include <optional>
#include <vector>

namespace vellicor {

// The top of the value scale: `maxY` when given, else 1.15 times the largest value; never
// below 0.0001 (so an empty or all-zero list still has a scale).
double sparklineTop(const std::vector<double>& values, std::optional<double> maxY);

// The points of the line in a plot of `size`: x spread evenly from the left edge to the
// right one, y from the bottom (0) to the top (`top`).
std::vector<QPointF> sparklinePoints(const std::vector<double>& values, double top, QSizeF size);

class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> values, const QColor& color,
              std::optional<double> maxY = std::nullopt, QWidget* parent = nullptr);

    void setValues(std::vector<double> values);
    void setMaxY(std::optional<double> maxY);
    double top() const { return sparklineTop(values_, maxY_); }

    QSize sizeHint() const override { return {120, 36}; }

    static constexpr double lineWidth = 1.6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
    QColor color_;
    std::optional<double> maxY_;
};

// Fills `area` with the series colour fading from `topOpacity` at its top edge to 0.02 at
// its bottom, as the charts' areas are.
void paintFadingArea(QPainter& painter, const QPainterPath& area, const QColor& color,
                     double topOpacity);

} // namespace vellicor
