/*
 * Shows the processor's load as total, user and system shares, load averages, a chart, one cell
 * per core and the top apps, with a note on the CPU time that no listed process accounts for. The
 * constructor builds the fixed widgets and calls start() once they exist. From then on refresh()
 * rewrites the figures from the snapshot and takes core cells as the snapshot needs them, while
 * refreshPoints() feeds only the chart.
 */
#include "ui/pages/resources/CPUView.h"

#include "app/AppState.h"
#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <unistd.h>

namespace vellicor {

// Relies on the efficiency cores coming first in cpu.cores, and numbers each kind from 1. With
// four efficiency cores, position 3 is "E-core 4" and position 4 is "P-core 1". Without any,
// position 0 is simply "Core 1".
std::string coreLabel(std::size_t position, const CPUStats& cpu) {
    const auto n = static_cast<std::int64_t>(position);
    if (cpu.efficiencyCores < 1) return "Core " + std::to_string(n + 1);
    if (n < cpu.efficiencyCores) return "E-core " + std::to_string(n + 1);
    return "P-core " + std::to_string(n - cpu.efficiencyCores + 1);
}

std::string chipCaption(const CPUStats& cpu) {
    std::string text = cpu.chip + " \u00b7 ";
    // Only a chip with performance cores gets the split by kind; otherwise the count is that of
    // the cores actually sampled.
    if (cpu.performanceCores > 0)
        return text + std::to_string(cpu.performanceCores) + " performance + " +
               std::to_string(cpu.efficiencyCores) + " efficiency cores";
    return text + std::to_string(cpu.cores.size()) + " cores";
}

std::optional<std::string> systemCPUNote(double systemCPU, double endedCPU, bool needsRights) {
    // Written as a negation so that a NaN also gives no note. Exactly 1 gives none either.
    if (!(systemCPU > 1)) return std::nullopt;
    if (needsRights)
        return "The system and other users' processes: " + formatPercent(systemCPU) +
               " CPU. Their per-process figures need administrator rights.";
    // Every process's figures are readable: what no listed process accounts for is what
    // processes that ended between two samples used, and the rest: the kernel's own work and
    // processes out of sight (in another PID namespace).
    const double ended = std::clamp(endedCPU, 0.0, systemCPU);
    // The clamp keeps the two parts adding up to systemCPU with neither below zero: a systemCPU of
    // 12 with an endedCPU of 15 reads as 12 and 0. Its bounds are in order because systemCPU is
    // known to be above 1 here.
    return "Processes that ended between samples: " + formatPercent(ended) +
           " CPU. The kernel and other unlisted work: " + formatPercent(systemCPU - ended) +
           " CPU.";
}

// ---- CoreCell ----

CoreCell::CoreCell(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    label_ = new KitLabel(QString(), kitFont(11), LabelStyle::secondary, this);
    value_ = new KitLabel(QString(), kitFont(11), LabelStyle::primary, this);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label takes all the spare width and the value only what its text needs, which keeps the
    // percentage at the right edge.
    row->addWidget(label_, 1);
    row->addWidget(value_, 0);
    column->addLayout(row);
    bar_ = new UsageBar(0, QColor(), 6, this);
    column->addWidget(bar_);
}

// The cell starts out blank, with no bar color, so it needs this call before it shows anything
// useful. share is a fraction from which both the text and the bar are set; the color goes to the
// bar alone.
void CoreCell::set(const QString& label, double share, const QColor& color) {
    label_->setText(label);
    value_->setText(qtext(shareText(share)));
    recolor(bar_, color);
    bar_->setFraction(share);
}

// ---- CPUView ----

CPUView::CPUView(const PageEnvironment& env, QWidget* parent)
    : ResourcePage(env, parent), grid_(new QWidget),
      cores_(new AdaptiveGridLayout(120, 10, 10, grid_)) {
    setObjectName(QStringLiteral("cpu"));

    auto* load = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    total_ =
        new BigStat(env.theme, QStringLiteral("Total"), QString(), std::nullopt, Palette::blue());
    // The figures made with an empty QColor, here and for the load average, get theirs in
    // refresh(), because it depends on the palette.
    user_ = new BigStat(env.theme, QStringLiteral("User"), QString(), std::nullopt, QColor());
    system_ =
        new BigStat(env.theme, QStringLiteral("System"), QString(), std::nullopt, Palette::rose());
    load_ = new BigStat(env.theme, QStringLiteral("Load average"), QString(), QString(), QColor());
    for (BigStat* stat : {total_, user_, system_, load_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    load->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("Total"), Palette::blue(),
                                        [](const MetricPoint& p) { return p.cpu; }}},
                           1.0, 170, true);
    load->addContent(chart_);
    caption_ = new KitLabel(QString(), captionFont(), LabelStyle::secondary);
    load->addContent(caption_);
    column()->addWidget(load);

    auto* coresPanel = new vellicor::Panel(QStringLiteral("Cores"),
                                           QStringLiteral("square.grid.3x3.fill"), Palette::blue());
    coresPanel->addContent(grid_);
    column()->addWidget(coresPanel);

    topApps_ =
        new TopAppsPanel(env.monitor, env.app, MenuMetric::cpu, QStringLiteral("Top apps"), 8);
    column()->addWidget(topApps_);

    note_ = new KitLabel(QString(), captionFont(), LabelStyle::secondary);
    note_->setMaximumLines(3);
    column()->addWidget(note_);

    start();
}

void CPUView::refresh() {
    const Snapshot& s = env_.monitor.snapshot();
    const CPUStats& cpu = s.cpu;
    const QColor primary = primaryColor(palette());
    // User and system are separate fractions whose sum can pass 1, so the total is capped: 0.7 and
    // 0.35 show as a full load, not as more than one.
    total_->setValue(qtext(shareText(std::min(cpu.user + cpu.system, 1.0))));
    user_->setValue(qtext(shareText(cpu.user)));
    recolor(user_, primary);
    system_->setValue(qtext(shareText(cpu.system)));
    load_->setValue(qtext(formatFixed(cpu.load1, 2)));
    load_->setDetail(qtext("5 min " + formatFixed(cpu.load5, 2) + " \u00b7 15 min " +
                           formatFixed(cpu.load15, 2)));
    recolor(load_, primary);
    caption_->setText(qtext(chipCaption(cpu)));

    for (std::size_t i = 0; i < cpu.cores.size(); ++i) {
        // The core's index is the key, so a core asks for the same cell on every refresh. The
        // callback makes a new cell as a child of grid_, the widget that carries the layout.
        CoreCell* cell = cores_.take(std::to_string(i), [this] { return new CoreCell(grid_); });
        const double share = cpu.cores[i];
        cell->set(qtext(coreLabel(i, cpu)), share, shown(loadColor(share)));
    }
    // Must follow the loop, once every core of this snapshot has taken its cell.
    cores_.finish();

    // The effective user id is passed because it, rather than the real one, decides what this
    // process may read.
    const auto note =
        systemCPUNote(s.systemCPU, s.endedCPU, needsAdministratorRights(s, ::geteuid()));
    // The text is emptied as well as hidden, so no outdated note stays in the label.
    note_->setText(note ? qtext(*note) : QString());
    showIf(note_, note.has_value());
}

void CPUView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

} // namespace vellicor
