#pragma once

// The sensors page: the hottest CPU temperature with its history, the GPU temperature, the
// thermal state, every fan with its speed within its range, and every temperature sensor,
// grouped by the part of the machine it measures (groups in character order).

#include "model/Snapshot.h"
#include "ui/pages/resources/AdaptiveGridLayout.h"
#include "ui/pages/resources/KeyedRows.h"
#include "ui/pages/resources/ResourcePage.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class BigStat;
class CapsLabel;
class KitLabel;
class LiveChart;
class Panel;
class UsageBar;

// The readings under their group, each group in the input's order; the groups in character
// order (std::map), empty groups absent.
std::map<std::string, std::vector<SensorReading>>
groupSensorReadings(const std::vector<SensorReading>& readings);

// "62°C", "—" when absent.
std::string sensorTemperatureText(const std::optional<double>& celsius);
// Green for "Nominal", orange for "Fair", red for anything else.
SystemColor thermalStateColor(const std::string& state);
// A reading's colour: red above 90, orange above 75, none (the primary colour) otherwise.
std::optional<SystemColor> readingColor(double celsius);
// How far the fan runs within its range, 0 to 1; 0 when the range is empty or unknown.
double fanFraction(const FanStats& fan);
// "Off" below 1 rpm, else "1200 rpm".
std::string fanSpeedText(const FanStats& fan);
// "(1000–5000)".
std::string fanRangeText(const FanStats& fan);

class FanEntry : public QWidget {
    Q_OBJECT
public:
    FanEntry(const QColor& teal, QWidget* parent = nullptr);
    void set(const FanStats& fan, const QColor& teal);

    KitLabel* nameView() const { return name_; }
    KitLabel* speedView() const { return speed_; }
    KitLabel* rangeView() const { return range_; }
    UsageBar* bar() const { return bar_; }

private:
    KitLabel* name_;
    KitLabel* speed_;
    KitLabel* range_;
    UsageBar* bar_;
};

class SensorCell : public QWidget {
    Q_OBJECT
public:
    explicit SensorCell(QWidget* parent = nullptr);
    void set(const SensorReading& reading, std::optional<QColor> color);

    KitLabel* nameView() const { return name_; }
    KitLabel* valueView() const { return value_; }

private:
    KitLabel* name_;
    KitLabel* value_;
};

// One group of sensors: its caption and the grid of its readings.
class SensorSection : public QWidget {
    Q_OBJECT
public:
    SensorSection(const QString& group, QWidget* parent = nullptr);
    void set(const std::vector<SensorReading>& readings, Appearance appearance);

    CapsLabel* caption() const { return caption_; }
    const std::vector<SensorCell*>& cells() const { return cells_.rows(); }

private:
    CapsLabel* caption_;
    QWidget* grid_;
    KeyedRows<SensorCell, AdaptiveGridLayout> cells_;
};

class SensorsView : public ResourcePage {
    Q_OBJECT
public:
    explicit SensorsView(const PageEnvironment& env, QWidget* parent = nullptr);

    BigStat* cpuStat() const { return cpu_; }
    BigStat* gpuStat() const { return gpu_; }
    BigStat* thermalStat() const { return thermal_; }
    LiveChart* chart() const { return chart_; }
    // None while there are no fans.
    vellicor::Panel* fansPanel() const { return fans_; }
    const std::vector<FanEntry*>& fanEntries() const { return fanEntries_.rows(); }
    KitLabel* noSensorsView() const { return noSensors_; }
    const std::vector<SensorSection*>& sections() const { return sections_.rows(); }

protected:
    void refresh() override;
    void refreshPoints() override;
    void appearanceChanged() override;

private:
    // The fans panel, in the teal of the present appearance.
    void makeFansPanel();

    BigStat* cpu_;
    BigStat* gpu_;
    BigStat* thermal_;
    LiveChart* chart_;
    vellicor::Panel* fans_ = nullptr;
    QWidget* fanList_ = nullptr;
    KeyedRows<FanEntry, QVBoxLayout> fanEntries_{nullptr};
    vellicor::Panel* sensors_;
    KitLabel* noSensors_;
    QWidget* sectionList_;
    KeyedRows<SensorSection, QVBoxLayout> sections_{nullptr};
};

} // namespace vellicor
