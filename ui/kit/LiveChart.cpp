#include "ui/kit/LiveChart.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Spline.h"
#include "ui/kit/SystemColors.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double axisGap = 6;     // between the plot and the value labels
constexpr double timeAxisGap = 4; // between the plot and the time labels
constexpr double lineWidth = 1.7;

QFont axisFont() {
    return kitFont(9.5);
}
QFont timeFont() {
    return kitFont(10);
}
QFont valueFont() {
    return kitFont(11, QFont::DemiBold, FontDesign::rounded);
}

double seconds1970(Time t) {
    return duration_cast<milliseconds>(t.time_since_epoch()).count() / 1000.0;
}

QDateTime localTime(Time t) {
    return QDateTime::fromMSecsSinceEpoch(
        duration_cast<milliseconds>(t.time_since_epoch()).count());
}

// The locale's short time of day; with or without seconds whatever the locale's own short
// form holds (some put seconds in it, which marks on whole minutes do not need).
QString shortTime(Time t, bool withSeconds) {
    QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype minutes = format.indexOf(QLatin1String("mm"));
    const qsizetype seconds = format.indexOf(QLatin1String("ss"));
    if (withSeconds && seconds < 0 && minutes >= 0) {
        format.insert(minutes + 2, QStringLiteral(":ss"));
    } else if (!withSeconds && seconds > 0) {
        format.remove(seconds - 1, 3); // the separator before the seconds too
    }
    return locale.toString(localTime(t).time(), format);
}

} // namespace

QString chartPercentFormat(double value) {
    return QString::asprintf("%.0f%%", value * 100);
}

double chartDefaultMaxY(const std::vector<MetricPoint>& points,
                        const std::vector<ChartSeries>& series) {
    std::optional<double> largest;
    for (const ChartSeries& s : series)
        for (const MetricPoint& p : points)
            if (auto v = s.value(p); v && std::isfinite(*v))
                largest = largest ? std::max(*largest, *v) : *v;
    if (!largest) return 1;
    return std::max(1.0, 1.15 * *largest);
}

std::optional<std::size_t> nearestPointIndex(const std::vector<MetricPoint>& points, Time date) {
    std::optional<std::size_t> best;
    Time::duration bestDistance{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto d = points[i].date > date ? points[i].date - date : date - points[i].date;
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<double> chartAxisValues(double top, int count) {
    std::vector<double> values{0};
    if (!std::isfinite(top) || top <= 0 || count < 1) return values;
    const double raw = top / count;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    const double error = raw / power;
    const double factor = error >= std::sqrt(50.0)   ? 10
                          : error >= std::sqrt(10.0) ? 5
                          : error >= std::sqrt(2.0)  ? 2
                                                     : 1;
    const double step = factor * power;
    for (int i = 1; i * step <= top * (1 + 1e-9); ++i)
        values.push_back(i * step);
    return values;
}

TimeTicks chartTimeTicks(Time first, Time last) {
    static const int steps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    const double span = seconds1970(last) - seconds1970(first);
    int step = steps[std::size(steps) - 1];
    for (int s : steps)
        if (span / s <= 5) {
            step = s;
            break;
        }
    TimeTicks ticks{{}, seconds(step)};
    if (span <= 0) return ticks;
    // Round to the local clock, so marks fall on whole minutes and hours of the day.
    const double offset = localTime(first).offsetFromUtc();
    const double start = std::ceil((seconds1970(first) + offset) / step) * step - offset;
    for (double t = start; t <= seconds1970(last) + 1e-6; t += step)
        ticks.times.push_back(
            Time(duration_cast<Time::duration>(std::chrono::duration<double>(t))));
    return ticks;
}

LiveChart::LiveChart(std::vector<MetricPoint> points, std::vector<ChartSeries> series,
                     std::optional<double> maxY, double height, bool showsXAxis, Format format,
                     QWidget* parent)
    : QWidget(parent), points_(std::move(points)), series_(std::move(series)), maxY_(maxY),
      height_(height), showsXAxis_(showsXAxis), format_(std::move(format)) {
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void LiveChart::setPoints(std::vector<MetricPoint> points) {
    // A selection stays: it jumps to whichever point is now nearest to its date.
    points_ = std::move(points);
    update();
}

void LiveChart::setSelected(std::optional<Time> date) {
    selected_ = date;
    update();
}

double LiveChart::top() const {
    if (maxY_) return std::isfinite(*maxY_) && *maxY_ > 0 ? *maxY_ : 1;
    return chartDefaultMaxY(points_, series_);
}

QRectF LiveChart::plotRect() const {
    const QFont font = axisFont();
    double labelWidth = 0;
    for (double v : chartAxisValues(top()))
        labelWidth = std::max(labelWidth, textWidth(font, format_(v)));
    // Value labels sit centred on their grid lines; half a label's height is kept above the
    // top line and below the bottom one so none is cut.
    const double half = std::ceil(lineHeight(font) / 2);
    double bottom = height() - half;
    if (showsXAxis_) bottom = height() - lineHeight(timeFont()) - timeAxisGap;
    const double right = std::max(0.0, width() - std::ceil(labelWidth) - axisGap);
    return QRectF(0, half, right, std::max(1.0, bottom - half));
}

LiveChart::Scale LiveChart::scale() const {
    Scale s{plotRect(), top(), 0, 0};
    if (!points_.empty()) {
        s.first = seconds1970(points_.front().date);
        s.last = seconds1970(points_.back().date);
    }
    return s;
}

double LiveChart::Scale::x(Time date) const {
    if (last <= first) return plot.center().x();
    return plot.left() + plot.width() * (seconds1970(date) - first) / (last - first);
}

double LiveChart::Scale::y(double value) const {
    return plot.bottom() - plot.height() * value / top;
}

double LiveChart::xFor(Time date) const {
    return scale().x(date);
}

double LiveChart::yFor(double value) const {
    return scale().y(value);
}

QStringList LiveChart::annotationTexts(std::size_t index) const {
    QStringList texts;
    if (index >= points_.size()) return texts;
    const MetricPoint& p = points_[index];
    texts << shortTime(p.date, false);
    for (const ChartSeries& s : series_)
        if (auto v = s.value(p)) texts << format_(*v);
    return texts;
}

QSize LiveChart::sizeHint() const {
    return {320, int(std::ceil(height_))};
}

void LiveChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const Scale sc = scale();
    const QRectF& plot = sc.plot;

    // Value axis: grid lines across the plot and labels on the right.
    const QFont axis = axisFont();
    QFontMetricsF am(axis);
    painter.setFont(axis);
    for (double v : chartAxisValues(sc.top)) {
        const double y = sc.y(v);
        painter.setPen(QPen(Palette::gridLine(pal), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(secondaryColor(pal));
        painter.drawText(
            QPointF(plot.right() + axisGap, y - (am.ascent() + am.descent()) / 2 + am.ascent()),
            format_(v));
    }

    // Time axis, when shown: grid lines at round times and their labels below the plot.
    if (showsXAxis_ && points_.size() > 1) {
        const TimeTicks ticks = chartTimeTicks(points_.front().date, points_.back().date);
        const QFont font = timeFont();
        QFontMetricsF tm(font);
        painter.setFont(font);
        for (Time t : ticks.times) {
            const double x = sc.x(t);
            painter.setPen(QPen(Palette::gridLine(pal), 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            const QString label = shortTime(t, ticks.step < seconds(60));
            const double w = tm.horizontalAdvance(label);
            const double left = std::clamp(x - w / 2, 0.0, std::max(0.0, width() - w));
            painter.setPen(secondaryColor(pal));
            painter.drawText(QPointF(left, plot.bottom() + timeAxisGap + tm.ascent()), label);
        }
    }

    // Series: a fading area under a smooth line each, in list order.
    const double areaOpacity = series_.size() >= 2 ? 0.16 : 0.26;
    painter.save();
    painter.setClipRect(QRectF(plot.left(), 0, plot.width(), height()));
    for (const ChartSeries& s : series_) {
        std::vector<QPointF> line;
        for (const MetricPoint& p : points_)
            if (auto v = s.value(p); v && std::isfinite(*v))
                line.emplace_back(sc.x(p.date), sc.y(*v));
        if (line.size() < 2) continue;
        paintFadingArea(painter, splineArea(line, sc.y(0)), s.color, areaOpacity);
        painter.strokePath(splinePath(line),
                           QPen(s.color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
    painter.restore();

    if (selected_)
        if (auto index = nearestPointIndex(points_, *selected_))
            paintSelection(painter, sc, *index);
}

void LiveChart::paintSelection(QPainter& painter, const Scale& sc, std::size_t index) {
    const QPalette& pal = palette();
    const QRectF& plot = sc.plot;
    const MetricPoint& p = points_[index];
    const double x = sc.x(p.date);
    painter.setPen(QPen(withOpacity(primaryColor(pal), 0.25), 1));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));

    // The label: the time, then a dot and the value of each series that has one here.
    const QFont timeF = kitFont(10), valueF = valueFont();
    QFontMetricsF tm(timeF), vm(valueF);
    const QString time = shortTime(p.date, false);
    struct Row {
        QColor color;
        QString text;
    };
    std::vector<Row> rows;
    for (const ChartSeries& s : series_)
        if (auto v = s.value(p)) rows.push_back({s.color, format_(*v)});
    const double dot = 6, dotGap = 4, rowGap = 2, insetX = 7, insetY = 5;
    double w = tm.horizontalAdvance(time);
    double h = lineHeight(timeF);
    for (const Row& r : rows) {
        w = std::max(w, dot + dotGap + vm.horizontalAdvance(r.text));
        h += rowGap + lineHeight(valueF);
    }
    const QSizeF box(w + 2 * insetX, h + 2 * insetY);
    // Centred above the rule; moved sideways to stay inside the chart, and down only as far
    // as the widget's own top edge needs (it cannot draw above itself).
    const double left = std::clamp(x - box.width() / 2, 0.0, std::max(0.0, width() - box.width()));
    const double top = std::max(0.0, plot.top() - 2 - box.height());
    const QRectF label(QPointF(left, top), box);
    painter.fillPath(continuousRoundedRect(label, 7),
                     withOpacity(Palette::windowBackground(pal), 0.92));

    double y = label.top() + insetY;
    painter.setFont(timeF);
    painter.setPen(secondaryColor(pal));
    painter.drawText(QPointF(label.left() + insetX, y + tm.ascent()), time);
    y += lineHeight(timeF);
    painter.setFont(valueF);
    for (const Row& r : rows) {
        y += rowGap;
        const double mid = y + lineHeight(valueF) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(r.color);
        painter.drawEllipse(QRectF(label.left() + insetX, mid - dot / 2, dot, dot));
        painter.setPen(primaryColor(pal));
        painter.drawText(QPointF(label.left() + insetX + dot + dotGap,
                                 mid - (vm.ascent() + vm.descent()) / 2 + vm.ascent()),
                         r.text);
        y += lineHeight(valueF);
    }
}

void LiveChart::selectAt(double x) {
    const QRectF plot = plotRect();
    if (points_.empty() || x < plot.left() || x > plot.right()) {
        if (selected_) setSelected(std::nullopt);
        return;
    }
    const double first = seconds1970(points_.front().date);
    const double last = seconds1970(points_.back().date);
    const double t =
        plot.width() > 0 ? first + (last - first) * (x - plot.left()) / plot.width() : first;
    setSelected(Time(duration_cast<Time::duration>(std::chrono::duration<double>(t))));
}

void LiveChart::mouseMoveEvent(QMouseEvent* event) {
    selectAt(event->position().x());
}

void LiveChart::mousePressEvent(QMouseEvent* event) {
    selectAt(event->position().x());
}

void LiveChart::leaveEvent(QEvent* event) {
    setSelected(std::nullopt);
    QWidget::leaveEvent(event);
}

} // namespace vellicor
