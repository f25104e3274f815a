#pragma once

// The charts of the per-app history: one series over time as a fading area under a line,
// with the value axis at the trailing edge and times (or, over several days, dates) below.
// The busy-minute chart draws the whole machine's CPU smoothed on a fixed 0 to 1 scale and
// lets the pointer choose a moment, marked by a rule; an app's charts draw its CPU and memory
// with straight segments on a scale of their own.

#include "model/Time.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vellicor {

struct HistoryChartPoint {
    Time date{};
    double value = 0;
};

// The marks of one series in `plot`: the area from `baseline` up to the points, filled with
// the colour from 28 % opacity at the top to 2 % at the bottom, and the line over it; smoothed
// as the live charts are, or straight from point to point. Then, when `ruleX` is given, a
// vertical rule there across the plot in `ruleColor`.
void historyChartMarks(QPainter& painter, const std::vector<QPointF>& points, double baseline,
                       const QColor& color, bool smooth, const QRectF& plot,
                       std::optional<double> ruleX = std::nullopt,
                       const QColor& ruleColor = QColor());

// A value-axis top and its marks for values up to `largest`: about three round steps whose
// last reaches `largest` (1 with marks 0 and 1 when nothing is above 0); with a `format`, steps
// wide enough that no two marks read alike in it.
std::vector<double> automaticMarks(double largest,
                                   const std::function<QString(double)>& format = {});

// The marks of the time axis between two moments, with their labels: times of day up to two
// days, dates beyond.
struct TimeMark {
    Time time;
    QString label;
};
std::vector<TimeMark> historyTimeMarks(Time first, Time last);

class HistoryChart : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    struct Style {
        QColor color;
        bool smooth = false;
        double height = 100;
        Format format;             // the value labels
        std::vector<double> marks; // fixed value marks, the last one the top; none: automatic
        bool selectable = false;   // the pointer chooses a moment
    };

    HistoryChart(std::vector<HistoryChartPoint> points, Style style, QWidget* parent = nullptr);

    void setPoints(std::vector<HistoryChartPoint> points);
    const std::vector<HistoryChartPoint>& points() const { return points_; }

    // The chosen moment; set by the pointer over the plot, cleared when it leaves.
    std::optional<Time> selection() const { return selection_; }
    void setSelection(std::optional<Time> date);
    // Called whenever the pointer changes the chosen moment.
    std::function<void(std::optional<Time>)> onSelection;

    std::vector<double> marks() const;
    QRectF plotRect() const;
    double xFor(Time date) const;
    double yFor(double value) const;
    Time dateAt(double x) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pointAt(double x);

    std::vector<HistoryChartPoint> points_;
    Style style_;
    std::optional<Time> selection_;
    // The automatic marks of the present points: every point's position asks for them, and
    // finding them reads every point and formats the labels.
    mutable std::optional<std::vector<double>> marks_;
};

} // namespace vellicor
