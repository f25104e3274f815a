/*
 * Turns the battery reading of the current snapshot into texts, warning colors and panel
 * visibility. The constructor builds the widgets for both cases, with and without a battery, and
 * refresh() then only switches between them and fills in values. The free functions hold the
 * wording and the thresholds and depend on nothing but their arguments. The chart is fed
 * separately, by refreshPoints().
 */
#include "ui/pages/resources/BatteryView.h"

#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

// The order decides where several flags hold: a battery that is charging reads "Charging" even if
// it is also flagged full, and a full battery off the adapter reads "On battery", since
// fullyCharged counts only together with onAC.
std::string batteryStateText(const BatteryStats& b) {
    if (b.isCharging) return "Charging";
    if (b.onAC && b.fullyCharged) return "Charged";
    if (b.onAC) return "On power adapter";
    return "On battery";
}

std::string batteryTimeLabel(const BatteryStats& b) {
    return b.isCharging ? "Until full" : "Remaining";
}

// The single minutesRemaining value serves both directions, so it must be read together with
// isCharging: minutes to full while charging, minutes to empty otherwise.
std::string batteryTimeText(const BatteryStats& b) {
    if (b.isCharging || !b.onAC) return formatMinutes(b.minutesRemaining);
    return "\u2014";
}

// percent is a fraction, not a number out of 100. The comparison is strict: 0.14 off the adapter
// is low, 0.15 is not, and on the adapter no charge counts as low.
bool batteryChargeIsLow(const BatteryStats& b) {
    return b.percent < 0.15 && !b.onAC;
}

bool batteryHealthIsLow(const BatteryStats& b) {
    return b.health < 0.8;
}

std::string systemPowerText(const std::optional<double>& watts) {
    return watts ? formatFixed(*watts, 1) + " W" : "\u2014";
}

std::string batteryFlowText(double watts) {
    // The sign is judged from the formatted text rather than from the number, so it agrees with
    // the digits shown: 12.34 becomes "+12.3 W", and a text that already starts with a minus gets
    // no second sign.
    const std::string text = formatFixed(watts, 1);
    const bool negative = !text.empty() && text.front() == '-';
    return (negative ? text : "+" + text) + " W";
}

BatteryView::BatteryView(const PageEnvironment& env, QWidget* parent) : ResourcePage(env, parent) {
    setObjectName(QStringLiteral("battery"));

    none_ = new vellicor::Panel;
    auto* plug = new QHBoxLayout;
    plug->setSpacing(6);
    plug->addWidget(new SymbolIcon(QStringLiteral("powerplug"), 13), 0, Qt::AlignVCenter);
    plug->addWidget(new KitLabel(QStringLiteral("This computer has no battery."), bodyFont()), 1,
                    Qt::AlignVCenter);
    none_->contentLayout()->addLayout(plug);
    auto* estimate =
        new KitLabel(QStringLiteral("Per-app energy is still estimated from what the system bills "
                                    "each app."),
                     captionFont(), LabelStyle::secondary);
    estimate->setMaximumLines(2);
    none_->addContent(estimate);
    column()->addWidget(none_);

    power_ = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    charge_ = new BigStat(env.theme, QStringLiteral("Charge"), QString(), QString(), QColor());
    untilFull_ =
        new BigStat(env.theme, QStringLiteral("Until full"), QString(), std::nullopt, QColor());
    remaining_ =
        new BigStat(env.theme, QStringLiteral("Remaining"), QString(), std::nullopt, QColor());
    system_ =
        new BigStat(env.theme, QStringLiteral("System power"), QString(), std::nullopt, QColor());
    health_ = new BigStat(env.theme, QStringLiteral("Health"), QString(), QString(), QColor());
    // All five figures join the row, but refresh() shows just one of untilFull_ and remaining_.
    // The box layout skips the hidden one, so four figures share the width.
    for (BigStat* stat : {charge_, untilFull_, remaining_, system_, health_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    power_->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("Power"), Palette::green(),
                                        [](const MetricPoint& p) { return p.power; }}},
                           std::nullopt, 150, true,
                           [](double v) { return qtext(formatFixed(v, 0) + " W"); });
    power_->addContent(chart_);
    column()->addWidget(power_);

    details_ = new vellicor::Panel(QStringLiteral("Battery details"), QStringLiteral("battery.100"),
                                   Palette::green());
    // The order of these labels is fixed: refresh() writes the rows by index, so moving or
    // inserting a label means changing the indexes there too.
    for (const char* label : {"Battery flow", "Full charge capacity", "Design capacity",
                              "Cycle count", "Temperature"}) {
        auto* row = new InfoRow(QString::fromLatin1(label), QString());
        details_->addContent(row);
        rows_.push_back(row);
    }
    column()->addWidget(details_);

    topApps_ = new TopAppsPanel(env.monitor, env.app, MenuMetric::battery,
                                QStringLiteral("Energy by app"), 8);
    column()->addWidget(topApps_);

    // Comes last, when all the widgets that refresh() and refreshPoints() use have been made.
    start();
}

// Visibility is asked relative to power_, so the answer is right even while the page itself is not
// on screen, where isVisible() would be false for both figures.
BigStat* BatteryView::timeStat() const {
    return untilFull_->isVisibleTo(power_) ? untilFull_ : remaining_;
}

void BatteryView::refresh() {
    const std::optional<BatteryStats>& battery = env_.monitor.snapshot().battery;
    showIf(none_, !battery);
    showIf(power_, battery.has_value());
    showIf(details_, battery.has_value());
    // Without a battery there is nothing to dereference below. The hidden panels keep their old
    // values until a reading returns and overwrites them.
    if (!battery) return;
    const BatteryStats& b = *battery;
    // Read from the palette on each refresh, so a changed palette reaches the figures with the
    // next sample.
    const QColor primary = primaryColor(palette());

    charge_->setValue(qtext(shareText(b.percent)));
    charge_->setDetail(qtext(batteryStateText(b)));
    recolor(charge_, batteryChargeIsLow(b) ? shown(SystemColor::red) : Palette::green());
    showIf(untilFull_, b.isCharging);
    showIf(remaining_, !b.isCharging);
    // Chosen by the same flag as the visibility above, so the figure written is the one on show.
    BigStat* time = b.isCharging ? untilFull_ : remaining_;
    time->setValue(qtext(batteryTimeText(b)));
    recolor(time, primary);
    system_->setValue(qtext(systemPowerText(b.systemWatts)));
    // A missing adapter rating clears the detail, so the last adapter's watts do not linger after
    // it is unplugged.
    system_->setDetail(b.adapterWatts ? std::optional(QString::number(*b.adapterWatts) +
                                                      QStringLiteral(" W adapter"))
                                      : std::nullopt);
    recolor(system_, primary);
    health_->setValue(qtext(shareText(b.health)));
    health_->setDetail(QString::number(b.cycleCount) + QStringLiteral(" cycles \u00b7 ") +
                       qtext(b.condition));
    recolor(health_, batteryHealthIsLow(b) ? shown(SystemColor::orange) : primary);

    rows_[0]->setValue(qtext(batteryFlowText(b.batteryWatts)));
    rows_[1]->setValue(QString::number(b.maxCapacity) + QStringLiteral(" mAh"));
    rows_[2]->setValue(QString::number(b.designCapacity) + QStringLiteral(" mAh"));
    rows_[3]->setValue(QString::number(b.cycleCount));
    // The temperature is optional: its row is hidden without a reading instead of showing an old
    // value.
    showIf(rows_[4], b.temperature.has_value());
    if (b.temperature) rows_[4]->setValue(qtext(formatFixed(*b.temperature, 1) + " \u00b0C"));
}

void BatteryView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

} // namespace vellicor
