/*
 * Switches between an empty state and panels of graphics figures, depending on what each sample
 * holds. The constructor builds both layouts once and refresh() only shows one and hides the
 * other, so no page widget is created or deleted on a sample. The figures come from the monitor's
 * snapshot, while the chart's history arrives separately through refreshPoints().
 */
#include "ui/pages/resources/GPUView.h"

#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/pages/resources/ContentUnavailable.h"
#include "ui/pages/resources/ResourceStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

std::string gpuTemperatureText(double celsius) {
    return formatFixed(celsius, 0) + "\u00b0C";
}

// ---- GPUView ----

GPUView::GPUView(const PageEnvironment& env, QWidget* parent) : ResourcePage(env, parent) {
    setObjectName(QStringLiteral("gpu"));

    empty_ = new ContentUnavailable(
        QStringLiteral("square.stack.3d.up.slash"), QStringLiteral("No GPU statistics"),
        QStringLiteral("This computer's graphics driver doesn't report utilization."));
    column()->addWidget(empty_);

    load_ = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    utilization_ = new BigStat(env.theme, QStringLiteral("Utilization"), QString(), QString(),
                               Palette::magenta());
    // The invalid QColor() here and in the next two stats is only a start value: refresh() sets
    // the colour from the current palette, so it follows a palette change at the next refresh.
    renderer_ =
        new BigStat(env.theme, QStringLiteral("Renderer"), QString(), std::nullopt, QColor());
    tiler_ = new BigStat(env.theme, QStringLiteral("Tiler"), QString(), std::nullopt, QColor());
    memory_ =
        new BigStat(env.theme, QStringLiteral("Memory in use"), QString(), std::nullopt, QColor());
    for (BigStat* stat : {utilization_, renderer_, tiler_, memory_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    load_->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("GPU"), Palette::magenta(),
                                        [](const MetricPoint& p) { return p.gpu; }}},
                           1.0, 170, true);
    load_->addContent(chart_);
    column()->addWidget(load_);

    temperature_ = new vellicor::Panel(QStringLiteral("Temperature"),
                                       QStringLiteral("thermometer.medium"), Palette::orange());
    temperatureRow_ = new InfoRow(QStringLiteral("GPU average"), QString());
    temperature_->addContent(temperatureRow_);
    column()->addWidget(temperature_);

    start();
}

void GPUView::refresh() {
    const Snapshot& s = env_.monitor.snapshot();
    showIf(empty_, !s.gpu);
    showIf(load_, s.gpu.has_value());
    // A temperature alone is not enough: without GPU statistics this panel is hidden too, and the
    // empty state stands by itself.
    showIf(temperature_, s.gpu && s.sensors.gpuTemperature);
    // Leaves the old figures in the hidden panels; the next sample with statistics overwrites them
    // in the same call that shows the load panel again.
    if (!s.gpu) return;
    const GPUStats& gpu = *s.gpu;
    const QColor primary = primaryColor(palette());
    utilization_->setValue(qtext(shareText(gpu.utilization)));
    utilization_->setDetail(qtext(gpu.name));
    renderer_->setValue(qtext(shareText(gpu.renderer)));
    recolor(renderer_, primary);
    tiler_->setValue(qtext(shareText(gpu.tiler)));
    recolor(tiler_, primary);
    memory_->setValue(qtext(formatBytes(double(gpu.memoryInUse))));
    recolor(memory_, primary);
    if (s.sensors.gpuTemperature)
        temperatureRow_->setValue(qtext(gpuTemperatureText(*s.sensors.gpuTemperature)));
}

void GPUView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

} // namespace vellicor
