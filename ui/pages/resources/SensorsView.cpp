/*
 * Shows temperatures, fans and single sensor readings from the Monitor's snapshot. The free
 * functions turn readings into text, colours and a bar fraction; refresh() groups the readings,
 * then passes them down through SensorSection to SensorCell, and each fan to a FanEntry. Rows are
 * asked for by a key (fan index, group name or reading key), and finish() closes every such pass.
 * The fans panel takes its teal when it is built, so a change of appearance makes it anew, and the
 * refresh after that fills it.
 */
#include "ui/pages/resources/SensorsView.h"

#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/resources/ResourceStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vellicor {

// The map sorts the groups by name, which gives the sections a steady order from sample to sample;
// inside a group the readings keep the order they came in.
std::map<std::string, std::vector<SensorReading>>
groupSensorReadings(const std::vector<SensorReading>& readings) {
    std::map<std::string, std::vector<SensorReading>> groups;
    for (const SensorReading& reading : readings)
        groups[reading.group].push_back(reading);
    return groups;
}

// Rounded to whole degrees, so 54.6 reads as 55; a missing temperature gives a dash, which sets it
// apart from a real 0.
std::string sensorTemperatureText(const std::optional<double>& celsius) {
    return celsius ? formatFixed(*celsius, 0) + "\u00b0C" : "\u2014";
}

// Any state other than the two named here, an empty or unfamiliar one included, counts as red.
SystemColor thermalStateColor(const std::string& state) {
    if (state == "Nominal") return SystemColor::green;
    if (state == "Fair") return SystemColor::orange;
    return SystemColor::red;
}

// Both limits are strict: 90 is still orange and 75 still has no colour. None means the label's
// normal style, not a colour for "good".
std::optional<SystemColor> readingColor(double celsius) {
    if (celsius > 90) return SystemColor::red;
    if (celsius > 75) return SystemColor::orange;
    return std::nullopt;
}

// The share of the way from lowest to highest speed: 3600 rpm in a range of 1200 to 6000 is 2400 /
// 4800 = 0.5. A fan turning slower than its minimum gives 0, one above its maximum 1.
double fanFraction(const FanStats& fan) {
    // Written as a negation so that NaN limits end here too, along with equal or reversed ones,
    // which would divide by zero or turn the scale round.
    if (!(fan.maxRPM > fan.minRPM)) return 0;
    const double f = (fan.rpm - fan.minRPM) / (fan.maxRPM - fan.minRPM);
    // std::clamp would let a NaN speed through, so anything not finite is turned into 0 first.
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

// Below one turn a minute the fan counts as standing still, so 0.4 reads "Off" and not "0 rpm".
std::string fanSpeedText(const FanStats& fan) {
    if (fan.rpm < 1) return "Off";
    return formatFixed(fan.rpm, 0) + " rpm";
}

std::string fanRangeText(const FanStats& fan) {
    return "(" + formatFixed(fan.minRPM, 0) + "\u2013" + formatFixed(fan.maxRPM, 0) + ")";
}

// ---- FanEntry ----

FanEntry::FanEntry(const QColor& teal, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    name_ = new KitLabel(QString(), kitFont(12.5, QFont::Medium), LabelStyle::primary, this);
    speed_ = new KitLabel(QString(), kitFont(12.5), LabelStyle::primary, this);
    speed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    range_ = new KitLabel(QString(), captionFont(), LabelStyle::secondary, this);
    line->addWidget(name_, 0, Qt::AlignVCenter);
    // The stretch keeps the name at the left and pushes speed and range to the right edge, above
    // the bar.
    line->addStretch(1);
    line->addWidget(speed_, 0, Qt::AlignVCenter);
    line->addWidget(range_, 0, Qt::AlignVCenter);
    column->addLayout(line);
    bar_ = new UsageBar(0, teal, 6, this);
    column->addWidget(bar_);
}

void FanEntry::set(const FanStats& fan, const QColor& teal) {
    // The index counts from 0, the label from 1: index 0 is shown as "Fan 1".
    name_->setText(QStringLiteral("Fan ") + QString::number(fan.index + 1));
    speed_->setText(qtext(fanSpeedText(fan)));
    range_->setText(qtext(fanRangeText(fan)));
    recolor(bar_, teal);
    bar_->setFraction(fanFraction(fan));
}

// ---- SensorCell ----

SensorCell::SensorCell(QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    name_ = new KitLabel(QString(), kitFont(12), LabelStyle::secondary, this);
    // With its width hint ignored, a long sensor name cannot widen the cell; the name takes what
    // room the value leaves it.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_ = new KitLabel(QString(), kitFont(12), LabelStyle::primary, this);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(name_, 1, Qt::AlignVCenter);
    line->addWidget(value_, 0, Qt::AlignVCenter);
}

// One decimal here, unlike the big figures, so 54.62 reads 54.6. Passing no colour matters as much
// as passing one: it puts a value that was red back to the label's own style once the sensor has
// cooled.
void SensorCell::set(const SensorReading& reading, std::optional<QColor> color) {
    name_->setText(qtext(reading.name));
    value_->setText(qtext(formatFixed(reading.value, 1) + "\u00b0"));
    recolor(value_, color);
}

// ---- SensorSection ----

SensorSection::SensorSection(const QString& group, QWidget* parent)
    : QWidget(parent), caption_(new CapsLabel(group, std::nullopt, this)), grid_(new QWidget(this)),
      cells_(new AdaptiveGridLayout(220, 10, 6, grid_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption_);
    column->addWidget(grid_);
}

void SensorSection::set(const std::vector<SensorReading>& readings, Appearance appearance) {
    for (const SensorReading& reading : readings) {
        SensorCell* cell = cells_.take(reading.key, [this] { return new SensorCell(grid_); });
        const auto tone = readingColor(reading.value);
        // The tone is turned into a real colour for the given appearance here, so the cell needs
        // to know nothing of light and dark.
        cell->set(reading, tone ? std::optional(systemColor(*tone, appearance)) : std::nullopt);
    }
    cells_.finish();
}

// ---- SensorsView ----

SensorsView::SensorsView(const PageEnvironment& env, QWidget* parent) : ResourcePage(env, parent) {
    setObjectName(QStringLiteral("sensors"));

    auto* temperatures = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    // The CPU figure keeps this orange, which is also the chart's; refresh() colours the other
    // two, which start with an invalid colour.
    cpu_ = new BigStat(env.theme, QStringLiteral("CPU (hottest)"), QString(), std::nullopt,
                       Palette::orange());
    gpu_ = new BigStat(env.theme, QStringLiteral("GPU"), QString(), std::nullopt, QColor());
    thermal_ =
        new BigStat(env.theme, QStringLiteral("Thermal state"), QString(), std::nullopt, QColor());
    for (BigStat* stat : {cpu_, gpu_, thermal_})
        stats->addWidget(stat, 1, Qt::AlignTop);
    temperatures->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("CPU"), Palette::orange(),
                                        [](const MetricPoint& p) { return p.cpuTemp; }}},
                           std::nullopt, 150, true,
                           [](double v) { return qtext(formatFixed(v, 0) + "\u00b0"); });
    temperatures->addContent(chart_);
    chart_->hide(); // until a point has a temperature to draw
    column()->addWidget(temperatures);

    // Called between adding the temperatures and the sensors, as the panel goes in at index 1,
    // right below the first card.
    makeFansPanel();

    sensors_ =
        new vellicor::Panel(QStringLiteral("Sensors"),
                            QStringLiteral("thermometer.variable.and.figure"), Palette::orange());
    noSensors_ = new KitLabel(QStringLiteral("No temperature sensors found."), bodyFont(),
                              LabelStyle::secondary);
    sensors_->addContent(noSensors_);
    sectionList_ = new QWidget;
    auto* sectionLayout = new QVBoxLayout(sectionList_);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(12);
    // The rows can be set up only now that their layout exists; until this assignment sections_
    // has no layout from this constructor to put sections in.
    sections_ = KeyedRows<SensorSection, QVBoxLayout>(sectionLayout);
    sensors_->addContent(sectionList_);
    column()->addWidget(sensors_);

    start();
}

// Deleting the old panel takes its child widgets with it, so fanList_ and fanEntries_ must both be
// replaced here before anything uses them again.
void SensorsView::makeFansPanel() {
    delete fans_;
    fans_ = new vellicor::Panel(QStringLiteral("Fans"), QStringLiteral("fanblades.fill"),
                                shown(SystemColor::teal));
    fanList_ = new QWidget;
    auto* list = new QVBoxLayout(fanList_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    // A fresh set of rows, bound to the new list: the old one held entries that belonged to the
    // deleted panel.
    fanEntries_ = KeyedRows<FanEntry, QVBoxLayout>(list);
    fans_->addContent(fanList_);
    // Starts hidden and empty; the next refresh() shows it if there are fans, so a machine without
    // any never sees the card.
    fans_->hide();
    column()->insertWidget(1, fans_);
}

// The other cards need no rebuilding, since refresh() recolours them through recolor() and the
// sections' appearance.
void SensorsView::appearanceChanged() {
    makeFansPanel();
}

void SensorsView::refresh() {
    const SensorStats& s = env_.monitor.snapshot().sensors;
    const QColor primary = primaryColor(palette());
    cpu_->setValue(qtext(sensorTemperatureText(s.cpuTemperature)));
    gpu_->setValue(qtext(sensorTemperatureText(s.gpuTemperature)));
    recolor(gpu_, primary);
    thermal_->setValue(qtext(s.thermalState));
    recolor(thermal_, shown(thermalStateColor(s.thermalState)));

    const QColor teal = shown(SystemColor::teal);
    for (const FanStats& fan : s.fans) {
        // Keyed by the fan's index, so an entry stays with its fan even if the order in the sample
        // changes.
        FanEntry* entry = fanEntries_.take(std::to_string(fan.index),
                                           [this, teal] { return new FanEntry(teal, fanList_); });
        entry->set(fan, teal);
    }
    fanEntries_.finish();
    showIf(fans_, !s.fans.empty());

    // A group exists exactly when there is a reading, so this line and the section list below are
    // never shown together.
    showIf(noSensors_, s.readings.empty());
    const auto groups = groupSensorReadings(s.readings);
    // Walks the groups in the map's order, by name.
    for (const auto& [group, readings] : groups) {
        SensorSection* section = sections_.take(
            group, [this, &group] { return new SensorSection(qtext(group), sectionList_); });
        section->set(readings, appearance());
    }
    sections_.finish();
    showIf(sectionList_, !groups.empty());
}

void SensorsView::refreshPoints() {
    // A machine with no CPU temperature has nothing to chart: an empty plot with a made-up
    // scale would tell nothing, so the page's empty figures and its "no sensors" line stand
    // alone.
    const std::vector<MetricPoint>& points = env_.monitor.points();
    chart_->setPoints(points);
    // One point with a temperature is enough to show the chart. An empty history gives false and
    // hides it, and it comes back by itself when a reading arrives.
    showIf(chart_, std::any_of(points.begin(), points.end(),
                               [](const MetricPoint& p) { return p.cpuTemp.has_value(); }));
}

} // namespace vellicor
