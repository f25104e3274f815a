/*
 * Draws a series of dated values as a line over a fading fill, with value labels at the right,
 * time labels below and an optional vertical rule at a chosen moment. Painting and pointer
 * handling share one geometry: the value marks set the label width, the label width sets the plot
 * rectangle, and the conversions between data and pixels work inside that rectangle. The first and
 * last points give the time span, so points must come in ascending date order. Pointer positions
 * become moments of time, which are stored as the selection and passed to the callback.
 */
#include "ui/tools/history/HistoryChart.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Spline.h"
#include "ui/kit/SystemColors.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace vellicor {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr double axisGap = 6;
constexpr double timeGap = 4;
constexpr double lineWidth = 1.6;

QFont axisFont() {
    return kitFont(9.5);
}

double seconds1970(Time t) {
    return double(duration_cast<milliseconds>(t.time_since_epoch()).count()) / 1000.0;
}

Time fromSeconds(double s) {
    return Time(duration_cast<Time::duration>(std::chrono::duration<double>(s)));
}

QDateTime local(Time t) {
    return QDateTime::fromMSecsSinceEpoch(
        duration_cast<milliseconds>(t.time_since_epoch()).count());
}

} // namespace

// With fewer than two points no line or fill is drawn, but the rule still is. The painter's state
// is restored at the end, so the caller's pen and clip survive.
void historyChartMarks(QPainter& painter, const std::vector<QPointF>& points, double baseline,
                       const QColor& color, bool smooth, const QRectF& plot,
                       std::optional<double> ruleX, const QColor& ruleColor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (points.size() >= 2) {
        QPainterPath line, area;
        if (smooth) {
            line = splinePath(points);
            area = splineArea(points, baseline);
        } else {
            line.moveTo(points.front());
            for (std::size_t i = 1; i < points.size(); ++i)
                line.lineTo(points[i]);
            // The area reuses the line, drops from the last point to the baseline, runs back under
            // the first point and closes.
            area = line;
            area.lineTo(points.back().x(), baseline);
            area.lineTo(points.front().x(), baseline);
            area.closeSubpath();
        }
        painter.setClipRect(plot);
        paintFadingArea(painter, area, color, 0.28);
        // The stroke is centred on its path, so a value at the very top or bottom of the plot has
        // half its width outside. The clip is widened vertically to keep such a line from being
        // cut thin; the fill stays strictly inside the plot.
        painter.setClipRect(plot.adjusted(0, -lineWidth, 0, lineWidth));
        painter.strokePath(line,
                           QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setClipping(false);
    }
    if (ruleX) {
        painter.setPen(QPen(ruleColor, 1));
        painter.drawLine(QPointF(*ruleX, plot.top()), QPointF(*ruleX, plot.bottom()));
    }
    painter.restore();
}

std::vector<double> automaticMarks(double largest, const std::function<QString(double)>& format) {
    // Without a positive finite maximum the axis is built for 1, so an all-zero series still gets
    // a scale.
    if (!std::isfinite(largest) || largest <= 0) return chartAxisValues(1, 1, format);
    std::vector<double> marks = chartAxisValues(largest, 3, format);
    const double step = marks.size() >= 2 ? marks[1] - marks[0] : largest;
    // The last mark is the top of the plot, so one more step is added when it lies below the
    // largest value. Marks of 0, 20, 40 for a largest value of 47 become 0, 20, 40, 60. The
    // tolerance keeps rounding error from adding a needless step.
    if (marks.back() < largest * (1 - 1e-9)) marks.push_back(marks.back() + step);
    return marks;
}

std::vector<TimeMark> historyTimeMarks(Time first, Time last) {
    std::vector<TimeMark> marks;
    const double span = seconds1970(last) - seconds1970(first);
    if (!(span > 0)) return marks;
    if (span <= 2 * 86400) {
        for (Time t : chartTimeTicks(first, last).times)
            marks.push_back({t, QString::fromStdString(
                                    formatLocalized(t, DateStyle::none, DateStyle::shortStyle))});
        return marks;
    }
    // Several days: whole local days, as few apart as keeps the labels from crowding.
    static const int steps[] = {1, 2, 7, 14, 30, 61, 91};
    int step = 182;
    // Takes the first step that divides the span into at most six parts: 7 days gives 7 / 2 = 3.5,
    // so every 2 days; 365 days gives 365 / 61 = 5.98, so every 61. Spans beyond 546 days fall
    // through to 182.
    for (int s : steps)
        if (span / (s * 86400.0) <= 6) {
            step = s;
            break;
        }
    QDate day = local(first).date();
    // Unless the span starts exactly at midnight, the first mark is the next day, so no label lies
    // before the first point.
    if (local(first).time() != QTime(0, 0)) day = day.addDays(1);
    const QLocale locale;
    // Steps by calendar day and asks for each day's start, so marks stay on local day boundaries
    // when a clock change makes a day shorter or longer than 24 hours.
    for (; double(day.startOfDay().toMSecsSinceEpoch()) <= seconds1970(last) * 1000;
         day = day.addDays(step))
        marks.push_back({fromSeconds(double(day.startOfDay().toMSecsSinceEpoch()) / 1000.0),
                         locale.toString(day, QStringLiteral("MMM d"))});
    return marks;
}

HistoryChart::HistoryChart(std::vector<HistoryChartPoint> points, Style style, QWidget* parent)
    : QWidget(parent), points_(std::move(points)), style_(std::move(style)) {
    setFixedHeight(int(std::ceil(style_.height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(style_.selectable);
}

void HistoryChart::setPoints(std::vector<HistoryChartPoint> points) {
    points_ = std::move(points);
    // The cached marks depend on the points and must be dropped with them, or the new values would
    // be drawn on the old scale.
    marks_.reset();
    if (points_.empty()) selection_.reset();
    update();
}

// Does not call onSelection; only the pointer handlers do, so code that sets the selection gets no
// echo.
void HistoryChart::setSelection(std::optional<Time> date) {
    if (date == selection_) return;
    selection_ = date;
    update();
}

std::vector<double> HistoryChart::marks() const {
    if (!style_.marks.empty()) return style_.marks;
    if (marks_) return *marks_;
    double largest = 0;
    for (const HistoryChartPoint& p : points_)
        if (std::isfinite(p.value)) largest = std::max(largest, p.value);
    marks_ = automaticMarks(largest, style_.format);
    return *marks_;
}

QRectF HistoryChart::plotRect() const {
    const QFont font = axisFont();
    double labelWidth = 0;
    for (double v : marks())
        labelWidth = std::max(labelWidth, textWidth(font, style_.format(v)));
    // Labels are centred on their grid lines, so half a line height is kept free above the plot
    // for the topmost one.
    const double half = std::ceil(lineHeight(font) / 2);
    const double bottom = height() - lineHeight(font) - timeGap;
    const double right = std::max(0.0, width() - std::ceil(labelWidth) - axisGap);
    return QRectF(0, half, right, std::max(1.0, bottom - half));
}

double HistoryChart::xFor(Time date) const {
    const QRectF plot = plotRect();
    if (points_.size() < 2) return plot.center().x();
    const double first = seconds1970(points_.front().date), last = seconds1970(points_.back().date);
    if (last <= first) return plot.center().x();
    return plot.left() + plot.width() * (seconds1970(date) - first) / (last - first);
}

double HistoryChart::yFor(double value) const {
    const QRectF plot = plotRect();
    const double top = marks().back();
    // Zero sits on the bottom edge and the last mark on the top edge: with a top mark of 60, a
    // value of 45 lies three quarters of the way up. Fixed marks from the style must therefore end
    // with their largest.
    return plot.bottom() - plot.height() * value / (top > 0 ? top : 1);
}

Time HistoryChart::dateAt(double x) const {
    const QRectF plot = plotRect();
    if (points_.empty()) return Time{};
    const double first = seconds1970(points_.front().date), last = seconds1970(points_.back().date);
    if (points_.size() < 2 || last <= first || plot.width() <= 0) return points_.front().date;
    // Inverse of xFor, held within the first and last dates.
    const double f = std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
    return fromSeconds(first + f * (last - first));
}

QSize HistoryChart::sizeHint() const {
    return {320, int(std::ceil(style_.height))};
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QRectF plot = plotRect();
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    p.setFont(font);

    // Value axis: grid lines and labels at the trailing edge.
    for (double v : marks()) {
        const double y = yFor(v);
        p.setPen(QPen(Palette::gridLine(pal), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(secondaryColor(pal));
        p.drawText(
            QPointF(plot.right() + axisGap, y - (fm.ascent() + fm.descent()) / 2 + fm.ascent()),
            style_.format(v));
    }
    // Time axis below the plot.
    if (points_.size() >= 2) {
        for (const TimeMark& m : historyTimeMarks(points_.front().date, points_.back().date)) {
            const double x = xFor(m.time);
            const double w = fm.horizontalAdvance(m.label);
            // Centres the label under its moment but keeps it inside the plot. The inner maximum
            // keeps the upper bound from falling below zero, which std::clamp does not allow.
            const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, plot.right() - w));
            p.setPen(secondaryColor(pal));
            p.drawText(QPointF(left, plot.bottom() + timeGap + fm.ascent()), m.label);
        }
    }

    std::vector<QPointF> line;
    line.reserve(points_.size());
    // Non-finite values are left out, so the line joins the neighbours on either side of them.
    for (const HistoryChartPoint& pt : points_)
        if (std::isfinite(pt.value)) line.emplace_back(xFor(pt.date), yFor(pt.value));
    std::optional<double> rule;
    if (selection_ && !points_.empty()) rule = xFor(*selection_);
    historyChartMarks(p, line, plot.bottom(), style_.color, style_.smooth, plot, rule,
                      withOpacity(primaryColor(pal), 0.3));
}

void HistoryChart::pointAt(double x) {
    if (!style_.selectable || points_.empty()) return;
    const QRectF plot = plotRect();
    std::optional<Time> chosen;
    if (x >= plot.left() && x <= plot.right()) chosen = dateAt(x);
    // Stops here when nothing changed, so the callback runs only for a new moment, or once when
    // the pointer moves off the plot onto the labels.
    if (chosen == selection_) return;
    setSelection(chosen);
    if (onSelection) onSelection(selection_);
}

void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
    pointAt(event->position().x());
}

void HistoryChart::mousePressEvent(QMouseEvent* event) {
    pointAt(event->position().x());
}

void HistoryChart::leaveEvent(QEvent*) {
    if (!selection_) return;
    setSelection(std::nullopt);
    if (onSelection) onSelection(std::nullopt);
}

} // namespace vellicor
