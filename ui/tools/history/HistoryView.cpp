#include "ui/tools/history/HistoryView.h"

#include "model/Formatters.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/ScrollingPage.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/kit/SystemColors.h"
#include "ui/tools/agents/EmptyState.h"
#include "ui/tools/history/ContentSwap.h"
#include "ui/tools/history/HistoryChart.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace vellicor {

namespace {

constexpr double chartHeight = 130;

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The dates under a chart of several days. The live chart labels its time axis with times of
// day, which over a week or a month would be a row of identical midnights; this strip labels
// whole days at the chart's own positions instead.
class DateAxis : public QWidget {
public:
    DateAxis(const LiveChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
        setFixedHeight(int(std::ceil(lineHeight(font()) + gap)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static constexpr double gap = 4;
    static QFont font() { return kitFont(10); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& points = chart_->points();
        if (points.size() < 2) return;
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font());
        p.setPen(secondaryColor(palette()));
        const QFontMetricsF fm(font());
        const double right = chart_->plotRect().right();
        for (const TimeMark& m : historyTimeMarks(points.front().date, points.back().date)) {
            const double w = fm.horizontalAdvance(m.label);
            const double left =
                std::clamp(chart_->xFor(m.time) - w / 2, 0.0, std::max(0.0, right - w));
            p.drawText(QPointF(left, fm.ascent()), m.label);
        }
    }

private:
    const LiveChart* chart_;
};

// True when the points span more than two days, so that the time axis shows dates.
bool spansDays(const std::vector<MetricPoint>& points) {
    return points.size() >= 2 && points.back().date - points.front().date > std::chrono::hours(48);
}

ChartSeries series(const char* name, const QColor& color,
                   std::function<std::optional<double>(const MetricPoint&)> value) {
    return {QString::fromUtf8(name), color, std::move(value)};
}

} // namespace

std::vector<HistoryRange> offeredHistoryRanges(std::int64_t historyDays) {
    const double reach = double(std::max<std::int64_t>(historyDays, 1)) * 86400 + 1;
    std::vector<HistoryRange> ranges;
    for (HistoryRange r : allHistoryRanges)
        if (historyRangeSeconds(r) <= reach) ranges.push_back(r);
    return ranges;
}

HistoryView::HistoryView(const PageEnvironment& env, HistorySources sources, Mode mode,
                         HistoryRange range, std::vector<MetricPoint> points, QWidget* parent)
    : QScrollArea(parent), env_(env), sources_(std::move(sources)),
      pool_(sources_.pool ? *sources_.pool : env.work), mode_(mode), range_(range),
      points_(std::move(points)) {
    if (!sources_.clock) sources_.clock = [] { return now(); };
    if (!sources_.loadApps)
        sources_.loadApps = [&apps = sources_.apps](Time since) {
            return loadAppHistoryData(apps, since);
        };

    column_ = makeScrollingPage(*this, margin, spacing);
    QWidget* page = column_->parentWidget();

    header_ = new PageHeader(
        QStringLiteral("History"),
        QStringLiteral(
            "What used your computer, and when. Saved every minute, on this computer only."),
        QStringLiteral("clock.arrow.circlepath"), Palette::emerald(), page);
    modePicker_ = new SegmentedPicker({text(rawValue(Mode::apps)), text(rawValue(Mode::mac))});
    // Wide enough for "Whole computer" in one of its two equal segments.
    modePicker_->setFixedWidth(240);
    modePicker_->setCurrent(int(mode_));
    connect(modePicker_, &SegmentedPicker::activated, this,
            [this](int index) { setMode(index == 0 ? Mode::apps : Mode::mac); });
    header_->addTrailing(modePicker_);
    column_->addWidget(header_);

    // The range buttons take the width they are given up to 520, from the leading edge.
    auto* ranges = new QHBoxLayout;
    ranges->setContentsMargins(0, 0, 0, 0);
    rangePicker_ = new SegmentedPicker({}, page);
    rangePicker_->setMaximumWidth(520);
    rangePicker_->setAccessibleName(QStringLiteral("Range"));
    rangePicker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(rangePicker_, &SegmentedPicker::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < offered_.size())
            setRange(offered_[std::size_t(index)]);
    });
    ranges->addWidget(rangePicker_, 1);
    ranges->addStretch(0);
    column_->addLayout(ranges);

    modeHolder_ = new QWidget(page);
    auto* holder = new QVBoxLayout(modeHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(modeHolder_);
    column_->addStretch(1);

    updateRanges();
    // The buttons follow the retention setting while the page is shown; the range on show
    // stays even when its button goes.
    connect(&env_.prefs, &Prefs::historyDaysChanged, this, &HistoryView::updateRanges);
    showMode();
}

std::vector<HistoryRange> HistoryView::offeredRanges() const {
    return offeredHistoryRanges(env_.prefs.historyDays());
}

void HistoryView::updateRanges() {
    offered_ = offeredRanges();
    QStringList labels;
    for (HistoryRange r : offered_)
        labels << text(label(r));
    rangePicker_->setSegments(labels);
    const auto at = std::find(offered_.begin(), offered_.end(), range_);
    rangePicker_->setCurrent(at == offered_.end() ? std::nullopt
                                                  : std::optional(int(at - offered_.begin())));
}

void HistoryView::setMode(Mode mode) {
    modePicker_->setCurrent(int(mode));
    if (mode == mode_) return;
    mode_ = mode;
    // The points stay: only a new range or a new visit reads them again.
    showMode();
}

void HistoryView::setRange(HistoryRange range) {
    if (range == range_) return;
    range_ = range;
    updateRanges();
    reloadPoints();
    if (appHistory_) appHistory_->setRange(range_);
}

void HistoryView::reloadPoints() {
    const Time since =
        sources_.clock() - std::chrono::duration_cast<Time::duration>(
                               std::chrono::duration<double>(historyRangeSeconds(range_)));
    points_ = sources_.minutes.points(since, maxPoints);
    if (appHistory_) appHistory_->setMacPoints(points_);
    if (mode_ == Mode::mac) showMode();
}

void HistoryView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (shown_) return;
    shown_ = true;
    reloadPoints();
}

void HistoryView::showMode() {
    auto* holder = static_cast<QVBoxLayout*>(modeHolder_->layout());
    QWidget* current = appHistory_ ? static_cast<QWidget*>(appHistory_) : wholeMac_;
    appHistory_ = nullptr;
    wholeMac_ = nullptr;
    chartTitles_.clear();
    QWidget* next = nullptr;
    if (mode_ == Mode::apps) {
        // Made afresh on every switch to the mode: it loads again, from its initial state.
        appHistory_ = new AppHistoryView(env_.theme, range_, points_, sources_.loadApps, pool_,
                                         sources_.clock, modeHolder_);
        next = appHistory_;
    } else {
        wholeMac_ = makeWholeMac();
        next = wholeMac_;
    }
    next->hide();
    swapContent(holder, current, next);
}

QWidget* HistoryView::makeWholeMac() {
    auto* charts = new QWidget(modeHolder_);
    auto* stack = new QVBoxLayout(charts);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);

    if (points_.size() <= 1) {
        auto* panel = new vellicor::Panel(charts);
        panel->addContent(new EmptyState(QStringLiteral("Not much history yet"),
                                         QStringLiteral("clock"),
                                         QStringLiteral("Vellicor saves a reading every minute "
                                                        "while it runs. Check back later.")));
        stack->addWidget(panel);
        return charts;
    }

    auto percent = [](double v) { return QString::asprintf("%.0f%%", v * 100); };
    auto compact = [](double v) { return QString::fromStdString(formatBytesCompact(v)); };
    auto any = [this](auto has) { return std::any_of(points_.begin(), points_.end(), has); };
    const bool days = spansDays(points_);
    auto add = [&](const char* title, std::vector<ChartSeries> series, std::optional<double> top,
                   LiveChart::Format format) {
        auto* panel = new vellicor::Panel(QString::fromUtf8(title), std::nullopt, QColor(),
                                          std::nullopt, charts);
        // Over several days the chart's own time axis gives way to the dates under it.
        auto* holder = new QWidget;
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        const double axis = days ? std::ceil(lineHeight(DateAxis::font()) + DateAxis::gap) : 0;
        auto* chart = new LiveChart(points_, std::move(series), top, chartHeight - axis, !days,
                                    std::move(format));
        box->addWidget(chart);
        if (days) box->addWidget(new DateAxis(chart, holder));
        panel->addContent(holder);
        stack->addWidget(panel);
        chartTitles_ << QString::fromUtf8(title);
    };

    add("CPU", {series("CPU", Palette::blue(), [](const MetricPoint& p) { return p.cpu; })}, 1,
        percent);
    add("Memory",
        {series("Memory", Palette::purple(), [](const MetricPoint& p) { return p.memory; })}, 1,
        percent);
    add("Network",
        {series("In", Palette::teal(), [](const MetricPoint& p) { return p.netIn; }),
         series("Out", Palette::pink(), [](const MetricPoint& p) { return p.netOut; })},
        std::nullopt, compact);
    add("Disk",
        {series("Read", Palette::teal(), [](const MetricPoint& p) { return p.diskRead; }),
         series("Write", Palette::amber(), [](const MetricPoint& p) { return p.diskWrite; })},
        std::nullopt, compact);
    if (any([](const MetricPoint& p) { return p.gpu > 0; }))
        add("GPU", {series("GPU", Palette::magenta(), [](const MetricPoint& p) { return p.gpu; })},
            1, percent);
    if (any([](const MetricPoint& p) { return p.power.has_value(); }))
        add("Power",
            {series("Power", Palette::green(), [](const MetricPoint& p) { return p.power; })},
            std::nullopt, [](double v) { return QString::asprintf("%.1f W", v); });
    if (any([](const MetricPoint& p) { return p.cpuTemp.has_value(); }))
        add("CPU temperature",
            {series("Temp", Palette::orange(), [](const MetricPoint& p) { return p.cpuTemp; })},
            std::nullopt, [](double v) { return QString::asprintf("%.0f°", v); });
    return charts;
}

} // namespace vellicor
