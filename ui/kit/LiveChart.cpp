#include "ui/kit/LiveChart.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Spline.h"
#include "ui/kit/SystemColors.h"

#include <QDateTime>
#include <QEvent>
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
// The selection label: its foot above the plot, insets, the dot and the rows.
constexpr double labelSpacing = 2, labelInsetX = 7, labelInsetY = 5, labelRadius = 7;
constexpr double labelDot = 6, labelDotGap = 4, labelRowGap = 2;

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
    return double(duration_cast<milliseconds>(t.time_since_epoch()).count()) / 1000.0;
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
    const qsizetype secondsAt = format.indexOf(QLatin1String("ss"));
    if (withSeconds && secondsAt < 0 && minutes >= 0) {
        format.insert(minutes + 2, QStringLiteral(":ss"));
    } else if (!withSeconds && secondsAt > 0) {
        format.remove(secondsAt - 1, 3); // the separator before the seconds too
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

std::vector<double> chartAxisValues(double top, int count,
                                    const std::function<QString(double)>& format) {
    if (!std::isfinite(top) || top <= 0 || count < 1) return {0};
    // Steps run 1, 2, 5, 10, 20, 50… times a power of ten; the first tried is the one nearest
    // to a `count`th of the top.
    const double raw = top / count;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    const double error = raw / power;
    int rung = error >= std::sqrt(50.0)   ? 3
               : error >= std::sqrt(10.0) ? 2
               : error >= std::sqrt(2.0)  ? 1
                                          : 0;
    static constexpr double factors[] = {1, 2, 5};
    for (int tries = 0; tries < 30; ++tries, ++rung) {
        const double step = factors[rung % 3] * power * std::pow(10, rung / 3);
        std::vector<double> values{0};
        for (int i = 1; i * step <= top * (1 + 1e-9); ++i)
            values.push_back(i * step);
        if (values.size() == 1) values.push_back(step);
        if (!format) return values;
        std::vector<QString> labels;
        for (double v : values)
            labels.push_back(format(v));
        std::sort(labels.begin(), labels.end());
        if (std::adjacent_find(labels.begin(), labels.end()) == labels.end()) return values;
    }
    return {0};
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

// The selection label's own widget: a child of the chart's window, so it can stand above the
// chart. It takes no pointer events: those go to the chart or whatever lies beneath.
class ChartSelectionLabel : public QWidget {
public:
    ChartSelectionLabel(LiveChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("chartSelectionLabel"));
    }

    QRectF box; // the label inside this widget (which is whole pixels around it)

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        chart_->paintSelectionLabel(painter, box);
    }

private:
    LiveChart* chart_;
};

LiveChart::LiveChart(std::vector<MetricPoint> points, std::vector<ChartSeries> series,
                     std::optional<double> maxY, double height, bool showsXAxis, Format format,
                     QWidget* parent)
    : QWidget(parent), points_(std::move(points)), series_(std::move(series)), maxY_(maxY),
      height_(height), showsXAxis_(showsXAxis), format_(std::move(format)) {
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAccessibleRole(this, QAccessible::Chart);
    updateAccessibleTexts();
}

QString LiveChart::summary() const {
    QStringList parts;
    const MetricPoint* last = points_.empty() ? nullptr : &points_.back();
    for (const ChartSeries& s : series_) {
        const std::optional<double> v = last ? s.value(*last) : std::nullopt;
        const QString value = v ? format_(*v) : QStringLiteral("no reading");
        parts << (series_.size() == 1 ? s.name + QStringLiteral(", ") + value
                                      : s.name + QLatin1Char(' ') + value);
    }
    if (points_.size() > 1) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(points_.back().date -
                                                                              points_.front().date)
                                 .count();
        const auto span = [](long long n, const char* unit) {
            return n == 1 ? QStringLiteral("last %1").arg(QLatin1String(unit))
                          : QStringLiteral("last %1 %2s").arg(n).arg(QLatin1String(unit));
        };
        if (seconds >= 2 * 3600)
            parts << span((seconds + 1800) / 3600, "hour");
        else if (seconds >= 120)
            parts << span((seconds + 30) / 60, "minute");
        else
            parts << span(seconds, "second");
    }
    return parts.join(QStringLiteral(", "));
}

void LiveChart::updateAccessibleTexts() {
    QStringList names;
    for (const ChartSeries& s : series_)
        names << s.name;
    setAccessibleTexts(this, names.join(QStringLiteral(" and ")), summary());
}

LiveChart::~LiveChart() {
    delete label_; // it belongs to the window, which may outlive the chart
}

void LiveChart::setPoints(std::vector<MetricPoint> points) {
    // A selection stays: it jumps to whichever point is now nearest to its date.
    points_ = std::move(points);
    updateAccessibleTexts();
    update();
    placeSelectionLabel();
}

void LiveChart::setSelected(std::optional<Time> date) {
    selected_ = date;
    update();
    placeSelectionLabel();
}

std::optional<std::size_t> LiveChart::selectedIndex() const {
    if (!selected_) return std::nullopt;
    return nearestPointIndex(points_, *selected_);
}

namespace {

double givenTop(const std::optional<double>& maxY, const std::vector<MetricPoint>& points,
                const std::vector<ChartSeries>& series) {
    if (maxY) return std::isfinite(*maxY) && *maxY > 0 ? *maxY : 1;
    return chartDefaultMaxY(points, series);
}

bool hasAnyValue(const std::vector<MetricPoint>& points, const std::vector<ChartSeries>& series) {
    for (const ChartSeries& s : series)
        for (const MetricPoint& p : points)
            if (auto v = s.value(p); v && std::isfinite(*v)) return true;
    return false;
}

} // namespace

std::vector<double> LiveChart::axisValues() const {
    if (!maxY_ && !hasAnyValue(points_, series_)) return {};
    return chartAxisValues(givenTop(maxY_, points_, series_), 3, format_);
}

double LiveChart::top() const {
    const double given = givenTop(maxY_, points_, series_);
    const std::vector<double> values = axisValues();
    return values.empty() ? given : std::max(given, values.back());
}

QRectF LiveChart::plotRect() const {
    const QFont font = axisFont();
    double labelWidth = 0;
    for (double v : axisValues())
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
    const SelectionLabel label = selectionLabel(index);
    texts << label.time;
    for (const LabelRow& row : label.rows)
        texts << row.text;
    return texts;
}

LiveChart::SelectionLabel LiveChart::selectionLabel(std::size_t index) const {
    const MetricPoint& p = points_[index];
    SelectionLabel label{shortTime(p.date, false), {}, {}};
    for (const ChartSeries& s : series_)
        if (auto v = s.value(p)) label.rows.push_back({s.color, format_(*v)});
    const QFont timeF = timeFont(), valueF = valueFont();
    double w = textWidth(timeF, label.time);
    double h = lineHeight(timeF);
    for (const LabelRow& r : label.rows) {
        w = std::max(w, labelDot + labelDotGap + textWidth(valueF, r.text));
        h += labelRowGap + lineHeight(valueF);
    }
    label.size = QSizeF(w + 2 * labelInsetX, h + 2 * labelInsetY);
    return label;
}

std::optional<QRectF> LiveChart::selectionLabelRect() const {
    const auto index = selectedIndex();
    if (!index) return std::nullopt;
    const QSizeF size = selectionLabel(*index).size;
    const Scale sc = scale();
    // Centred on the rule; moved sideways, when it would leave the plot, to lie within it, so
    // it never covers the value labels (a label wider than the plot starts at its left edge).
    const double x = sc.x(points_[*index].date);
    const double left =
        std::max(sc.plot.left(), std::min(x - size.width() / 2, sc.plot.right() - size.width()));
    // Never moved vertically: it stands above the plot, not over the curve's peak.
    return QRectF(QPointF(left, sc.plot.top() - labelSpacing - size.height()), size);
}

void LiveChart::placeSelectionLabel() {
    // Shown only while some of the chart is in view (a scroll area may have moved it out).
    const auto rect =
        isVisible() && !visibleRegion().isEmpty() ? selectionLabelRect() : std::nullopt;
    if (!rect) {
        if (label_) label_->hide();
        return;
    }
    QWidget* host = window();
    if (!label_)
        label_ = new ChartSelectionLabel(this, host);
    else if (label_->parentWidget() != host)
        label_->setParent(host);
    // Follow the chart when something it lies in moves (a scroll area's content, a layout).
    for (QWidget* w = parentWidget(); w && w != host; w = w->parentWidget())
        w->installEventFilter(this);
    const QRectF inHost = rect->translated(mapTo(host, QPointF(0, 0)));
    const QRect area = inHost.toAlignedRect();
    label_->box = inHost.translated(-area.topLeft());
    label_->setPalette(palette());
    label_->setGeometry(area);
    label_->raise();
    label_->show();
    label_->update();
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
    for (double v : axisValues()) {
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

    // Series, in list order: a fading area and a smooth line each. The areas stack as grouped
    // area marks do, each series' band starting on the sum of the values before it at that
    // point; the lines run at each series' own values. A band that stacks past the top is cut
    // at the plot's edge.
    const double areaOpacity = series_.size() >= 2 ? 0.16 : 0.26;
    std::vector<double> base(points_.size(), 0.0);
    for (const ChartSeries& s : series_) {
        std::vector<QPointF> line, upper, lower;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const auto v = s.value(points_[i]);
            if (!v || !std::isfinite(*v)) continue;
            const double x = sc.x(points_[i].date);
            line.emplace_back(x, sc.y(*v));
            upper.emplace_back(x, sc.y(base[i] + *v));
            lower.emplace_back(x, sc.y(base[i]));
            base[i] += *v;
        }
        if (line.size() < 2) continue;
        // A band on the zero line (the first series, or any with nothing under it) is the
        // plain area down to it: half the curve to fill.
        const bool onZero = std::all_of(lower.begin(), lower.end(),
                                        [&](const QPointF& p) { return p.y() == lower[0].y(); });
        painter.save();
        painter.setClipRect(plot);
        paintFadingArea(painter,
                        onZero ? splineArea(upper, lower[0].y()) : splineBand(upper, lower),
                        s.color, areaOpacity);
        painter.restore();
        painter.save();
        painter.setClipRect(QRectF(plot.left(), 0, plot.width(), height()));
        painter.strokePath(splinePath(line),
                           QPen(s.color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.restore();
    }

    if (auto index = selectedIndex()) paintRule(painter, sc, *index);
}

void LiveChart::paintRule(QPainter& painter, const Scale& sc, std::size_t index) {
    const double x = sc.x(points_[index].date);
    painter.setPen(QPen(withOpacity(primaryColor(palette()), 0.25), 1));
    painter.drawLine(QPointF(x, sc.plot.top()), QPointF(x, sc.plot.bottom()));
}

void LiveChart::paintSelectionLabel(QPainter& painter, const QRectF& box) const {
    const auto index = selectedIndex();
    if (!index) return;
    const SelectionLabel label = selectionLabel(*index);
    const QPalette& pal = palette();
    painter.setRenderHint(QPainter::Antialiasing);
    // The material: the window's colour, translucent so that what lies beneath still shows
    // faintly, with a hairline edge that sets the label off from it.
    painter.fillPath(continuousRoundedRect(box, labelRadius),
                     withOpacity(Palette::windowBackground(pal), 0.82));
    painter.strokePath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), labelRadius - 0.5),
                       QPen(withOpacity(primaryColor(pal), 0.12), 1));

    // The time, then a dot and the value of each series that has one here.
    const QFont timeF = timeFont(), valueF = valueFont();
    QFontMetricsF tm(timeF), vm(valueF);
    double y = box.top() + labelInsetY;
    painter.setFont(timeF);
    painter.setPen(secondaryColor(pal));
    painter.drawText(QPointF(box.left() + labelInsetX, y + tm.ascent()), label.time);
    y += lineHeight(timeF);
    painter.setFont(valueF);
    for (const LabelRow& r : label.rows) {
        y += labelRowGap;
        const double mid = y + lineHeight(valueF) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(r.color);
        painter.drawEllipse(
            QRectF(box.left() + labelInsetX, mid - labelDot / 2, labelDot, labelDot));
        painter.setPen(primaryColor(pal));
        painter.drawText(QPointF(box.left() + labelInsetX + labelDot + labelDotGap,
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

void LiveChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSelectionLabel();
}

void LiveChart::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeSelectionLabel();
}

void LiveChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeSelectionLabel();
}

void LiveChart::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (label_) label_->hide();
}

void LiveChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        placeSelectionLabel();
}

bool LiveChart::eventFilter(QObject* watched, QEvent* event) {
    if (label_ && selected_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSelectionLabel();
    return QWidget::eventFilter(watched, event);
}

} // namespace vellicor
