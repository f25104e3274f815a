#pragma once

// The time chart of whole-machine readings: one or more series over a list of MetricPoints,
// each a soft gradient area under a smooth line (the areas stacked in list order, the lines
// at each series' own values), with a value axis on the right and, while the pointer is over
// the plot, a rule at the nearest point with a label of its time and every series' value
// there, standing above the plot.

#include "model/MetricPoint.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vellicor {

struct ChartSeries {
    QString name; // also its identity: names differ within one chart
    QColor color;
    std::function<std::optional<double>(const MetricPoint&)> value; // none: no value there
};

// Value times 100 with no decimals and "%": 0.256 gives "26%".
QString chartPercentFormat(double value);

// The top of the value axis when none is given: 1, or 1.15 times the largest value present
// when that is more.
double chartDefaultMaxY(const std::vector<MetricPoint>& points,
                        const std::vector<ChartSeries>& series);

// The index of the point nearest to `date`; the first of equally near points wins. None for
// an empty list.
std::optional<std::size_t> nearestPointIndex(const std::vector<MetricPoint>& points, Time date);

// About `count` round values from 0 to `top` for the value axis (0 included). With a
// `format`, the step grows until no two values read alike in it (a few hundred bytes all read
// "0K"), and when even one step is more than `top` the values are 0 and that step, above
// `top`. Only 0 when no step reads apart from it.
std::vector<double> chartAxisValues(double top, int count = 3,
                                    const std::function<QString(double)>& format = {});

// Round times for the time axis between `first` and `last`, and the step between them.
struct TimeTicks {
    std::vector<Time> times;
    std::chrono::seconds step;
};
TimeTicks chartTimeTicks(Time first, Time last);

class ChartSelectionLabel;

class LiveChart : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    LiveChart(std::vector<MetricPoint> points, std::vector<ChartSeries> series,
              std::optional<double> maxY, double height, bool showsXAxis,
              Format format = chartPercentFormat, QWidget* parent = nullptr);
    ~LiveChart() override;

    void setPoints(std::vector<MetricPoint> points);
    const std::vector<MetricPoint>& points() const { return points_; }

    // What the chart shows now, in a line for a screen reader: each series' latest value and
    // the time the points span ("CPU, 36%, last 2 minutes").
    QString summary() const;

    // The top of the value axis in use: `maxY`, else the default top; raised to the highest
    // value label when the labels need a step that reaches above it.
    double top() const;
    // The values of the axis's grid lines and labels; none while the chart has no top of its
    // own and no value to show, when any scale would be made up.
    std::vector<double> axisValues() const;

    std::optional<Time> selected() const { return selected_; }
    void setSelected(std::optional<Time> date);

    // The plot area inside the widget (the axes' labels lie outside it).
    QRectF plotRect() const;
    double xFor(Time date) const;
    double yFor(double value) const;

    // The selection label's rows for the point at `index`: its time, then each series' value.
    QStringList annotationTexts(std::size_t index) const;

    // Where the selection label lies, in the chart's coordinates: centred above the rule with
    // its foot 2 above the plot, moved sideways only to stay within the plot. It may reach
    // above the chart's top edge, over whatever the window shows there. None without a
    // selection.
    std::optional<QRectF> selectionLabelRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ChartSelectionLabel;
    void updateAccessibleTexts();
    // The plot and both scales, worked out once per drawing.
    struct Scale {
        QRectF plot;
        double top;
        double first, last; // seconds of the first and last point
        double x(Time date) const;
        double y(double value) const;
    };
    Scale scale() const;
    void selectAt(double x);
    std::optional<std::size_t> selectedIndex() const;
    void paintRule(QPainter& painter, const Scale& scale, std::size_t index);

    // The label's content for the point at `index`, and its size with the insets.
    struct LabelRow {
        QColor color;
        QString text;
    };
    struct SelectionLabel {
        QString time;
        std::vector<LabelRow> rows;
        QSizeF size;
    };
    SelectionLabel selectionLabel(std::size_t index) const;
    void paintSelectionLabel(QPainter& painter, const QRectF& box) const;
    // Shows, moves or hides the label's widget to match the selection.
    void placeSelectionLabel();

    std::vector<MetricPoint> points_;
    std::vector<ChartSeries> series_;
    std::optional<double> maxY_;
    double height_;
    bool showsXAxis_;
    Format format_;
    std::optional<Time> selected_;
    // A widget cannot draw outside itself, so the label is a widget of its own in the window,
    // above the chart's neighbours.
    QPointer<ChartSelectionLabel> label_;
};

} // namespace vellicor
