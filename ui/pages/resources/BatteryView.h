#pragma once

// The battery page: the charge and whether it is charging, the time to empty or to full, the
// whole system's power draw with its history and the adapter's rating, the battery's health
// and cycle count, its raw details, and the apps that use the most energy. A machine without a
// battery gets a short notice in place of the battery's figures and still sees the energy list.

#include "model/Snapshot.h"
#include "ui/pages/resources/ResourcePage.h"

#include <string>

namespace vellicor {

class BigStat;
class InfoRow;
class LiveChart;
class Panel;
class TopAppsPanel;

// "Charging", "Charged", "On power adapter" or "On battery", the first that holds.
std::string batteryStateText(const BatteryStats& battery);
// The time figure's label and text: to full while charging, else to empty; "—" on the adapter
// without charging.
std::string batteryTimeLabel(const BatteryStats& battery);
std::string batteryTimeText(const BatteryStats& battery);
// Red below 15 % off the adapter.
bool batteryChargeIsLow(const BatteryStats& battery);
// Orange below 80 % of the design capacity.
bool batteryHealthIsLow(const BatteryStats& battery);
// "12.5 W", "—" without a reading.
std::string systemPowerText(const std::optional<double>& watts);
// "+12.3 W", "-5.0 W": the battery's flow, always with its sign.
std::string batteryFlowText(double watts);

class BatteryView : public ResourcePage {
    Q_OBJECT
public:
    explicit BatteryView(const PageEnvironment& env, QWidget* parent = nullptr);

    vellicor::Panel* noBatteryPanel() const { return none_; }
    vellicor::Panel* powerPanel() const { return power_; }
    vellicor::Panel* detailsPanel() const { return details_; }
    BigStat* chargeStat() const { return charge_; }
    // The time figure shown now ("Until full" or "Remaining").
    BigStat* timeStat() const;
    BigStat* systemPowerStat() const { return system_; }
    BigStat* healthStat() const { return health_; }
    LiveChart* chart() const { return chart_; }
    // "Battery flow", "Full charge capacity", "Design capacity", "Cycle count", "Temperature".
    const std::vector<InfoRow*>& detailRows() const { return rows_; }
    TopAppsPanel* topApps() const { return topApps_; }

protected:
    void refresh() override;
    void refreshPoints() override;

private:
    vellicor::Panel* none_;
    vellicor::Panel* power_;
    vellicor::Panel* details_;
    BigStat* charge_;
    BigStat* untilFull_;
    BigStat* remaining_;
    BigStat* system_;
    BigStat* health_;
    LiveChart* chart_;
    std::vector<InfoRow*> rows_;
    TopAppsPanel* topApps_;
};

} // namespace vellicor
