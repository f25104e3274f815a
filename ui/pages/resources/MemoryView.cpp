/*
 * Turns the memory part of the Monitor's snapshot into four big figures, a segmented bar and a
 * legend, above a chart and a list of apps. The constructor builds the cards without figures and
 * ends in start(), which draws the first ones and subscribes to later samples. From then on
 * refresh() rewrites the figures, while refreshPoints() passes the history to the chart. Bar and
 * legend are touched when their content differs from what segments_ and legendValues_ say was last
 * shown. A change between light and dark rebuilds the legend through makeLegend(), and the refresh
 * that follows fills it again.
 */
#include "ui/pages/resources/MemoryView.h"

#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LegendDot.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

std::string pressureText(std::int64_t level) {
    if (level == 2) return "Warning";
    if (level == 4) return "Critical";
    return "Normal";
}

SystemColor pressureColor(std::int64_t level) {
    if (level >= 4) return SystemColor::red;
    if (level >= 2) return SystemColor::orange;
    return SystemColor::green;
}

// The comparison comes first because the operands are unsigned: with 3 GB free and 5 GB cached a
// plain subtraction would wrap to a huge number, where this gives 0. With 5 GB free and 3 GB
// cached it gives 2 GB.
std::uint64_t uncachedFree(const MemoryStats& memory) {
    return memory.free > memory.cached ? memory.free - memory.cached : 0;
}

namespace {

QString bytes(std::uint64_t n) {
    return qtext(formatBytes(double(n)));
}

} // namespace

MemoryView::MemoryView(const PageEnvironment& env, QWidget* parent) : ResourcePage(env, parent) {
    setObjectName(QStringLiteral("memory"));

    auto* panel = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    // Used and Swap start with an empty detail, the other two with none, matching refresh(), which
    // calls setDetail on these two alone. Used keeps its purple; the three built with an invalid
    // QColor get their colour from refresh().
    used_ = new BigStat(env.theme, QStringLiteral("Used"), QString(), QString(), Palette::purple());
    pressure_ =
        new BigStat(env.theme, QStringLiteral("Pressure"), QString(), std::nullopt, QColor());
    swap_ = new BigStat(env.theme, QStringLiteral("Swap"), QString(), QString(), QColor());
    cached_ =
        new BigStat(env.theme, QStringLiteral("Cached files"), QString(), std::nullopt, QColor());
    for (BigStat* stat : {used_, pressure_, swap_, cached_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    panel->contentLayout()->addLayout(stats);

    bar_ = new SegmentBar({}, 14);
    panel->addContent(bar_);
    legend_ = new QWidget;
    legendLayout_ = new QHBoxLayout(legend_);
    legendLayout_->setContentsMargins(0, 0, 0, 0);
    legendLayout_->setSpacing(16);
    // The stretch stays last, since makeLegend() inserts its entries from index 0 on, so the
    // legend keeps to the left.
    legendLayout_->addStretch(1);
    panel->addContent(legend_);
    // Needs legend_ and legendLayout_, and must run before start(), whose refresh writes the
    // values into dots_.
    makeLegend();

    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("Used"), Palette::purple(),
                                        [](const MetricPoint& p) { return p.memory; }}},
                           1.0, 150, true);
    panel->addContent(chart_);
    column()->addWidget(panel);

    topApps_ =
        new TopAppsPanel(env.monitor, env.app, MenuMetric::memory, QStringLiteral("Top apps"), 8);
    column()->addWidget(topApps_);

    auto* note =
        new KitLabel(QStringLiteral("\u201cCached\u201d is file data the system keeps around "
                                    "and frees as soon as apps need it. Pressure, not "
                                    "free memory, tells you when the computer is short."),
                     captionFont(), LabelStyle::secondary);
    note->setMaximumLines(3);
    column()->addWidget(note);

    start();
}

// Deleting a dot also takes it out of the layout, so just the stretch is left and inserting can
// begin at 0 again.
void MemoryView::makeLegend() {
    for (LegendDot* dot : dots_)
        delete dot;
    dots_.clear();
    // Forgetting the old texts makes refresh() write to the new dots even when the figures are the
    // same; otherwise they would stay blank until a figure changed.
    legendValues_.clear();
    // The order is tied to the values array in refresh(), which is matched to the dots by
    // position.
    const std::pair<QColor, const char*> entries[] = {{Palette::purple(), "App"},
                                                      {shown(SystemColor::orange), "Wired"},
                                                      {shown(SystemColor::yellow), "Compressed"},
                                                      {shown(SystemColor::teal), "Cached"}};
    int index = 0;
    for (const auto& [color, label] : entries) {
        auto* dot = new LegendDot(color, QString::fromLatin1(label), QString(), legend_);
        legendLayout_->insertWidget(index++, dot, 0, Qt::AlignVCenter);
        dots_.push_back(dot);
    }
}

// The new entries have no values yet; ResourcePage::changeEvent calls refresh() right after this
// and fills them in.
void MemoryView::appearanceChanged() {
    makeLegend();
}

void MemoryView::refresh() {
    const MemoryStats& m = env_.monitor.snapshot().memory;
    const QColor primary = primaryColor(palette());
    // Cached memory is left out of the used figure: 6 GB app, 2 GB wired, 1 GB compressed and 3 GB
    // cached read as 9 GB used.
    used_->setValue(bytes(m.app + m.wired + m.compressed));
    used_->setDetail("of " + bytes(m.total));
    pressure_->setValue(qtext(pressureText(m.pressureLevel)));
    recolor(pressure_, shown(pressureColor(m.pressureLevel)));
    swap_->setValue(bytes(m.swapUsed));
    // A total of zero means there is no swap space to measure against, so the detail says so
    // instead of "of" nothing.
    swap_->setDetail(m.swapTotal != 0 ? "of " + bytes(m.swapTotal) : QStringLiteral("none"));
    recolor(swap_, primary);
    cached_->setValue(bytes(m.cached));
    recolor(cached_, primary);

    // Cached has a segment of its own, so the last one takes free memory less the cache; plain
    // free memory could count the cache twice.
    std::vector<Segment> segments{
        {QStringLiteral("App"), double(m.app), Palette::purple()},
        {QStringLiteral("Wired"), double(m.wired), shown(SystemColor::orange)},
        {QStringLiteral("Compressed"), double(m.compressed), shown(SystemColor::yellow)},
        {QStringLiteral("Cached"), double(m.cached), shown(SystemColor::teal)},
        {QStringLiteral("Free"), double(uncachedFree(m)), withOpacity(primary, 0.15)}};
    // The sizes are compared first because std::equal reads as many elements from segments_ as the
    // new list has. On the first call segments_ is empty, so the bar is filled. Colours count as
    // well as values, so a switch between light and dark reaches the bar even when the figures
    // stand still.
    const bool changed = segments.size() != segments_.size() ||
                         !std::equal(segments.begin(), segments.end(), segments_.begin(),
                                     [](const Segment& a, const Segment& b) {
                                         return a.value == b.value && a.color == b.color;
                                     });
    if (changed) {
        // Copied before the list is moved into the bar, as the next refresh compares against it.
        segments_ = segments;
        bar_->setParts(std::move(segments));
    }
    const std::uint64_t values[] = {m.app, m.wired, m.compressed, m.cached};
    // After makeLegend() has cleared the texts this adds empty ones, which differ from any figure,
    // so each new dot gets its value.
    legendValues_.resize(dots_.size());
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        const QString text = bytes(values[i]);
        if (text == legendValues_[i]) continue; // an entry repaints whenever it is set
        legendValues_[i] = text;
        dots_[i]->setValue(text);
    }
}

void MemoryView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

} // namespace vellicor
