#pragma once

// The app's sixteen settings. Each is kept in the settings store under a key equal to its
// name, with a default that is registered (never written) when the object is made. The values
// are read once, at creation; from then on the object is the truth and every assignment
// writes through at once. Main thread only.
//
// Assigning a property: when the value differs, it is stored and the property's change signal
// is emitted; an equal value is stored silently. Either way the value is then saved and the
// property's side effect runs (a new interval reschedules the sample timer, a metric list
// rebuilds the tray items, style and icon switch redraw them, "showInDock" switches the
// activation policy), so assigning an equal value still reschedules, rebuilds or redraws.
// No value is range-checked here: each consumer guards its own range.

#include "model/AppTheme.h"
#include "sampling/settings/MenuMetric.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace vellicor {

class SettingsStore;

class Prefs : public QObject {
    Q_OBJECT
public:
    // What an assignment sets off outside the settings. The app installs them when it
    // builds its services (the Monitor's timer, the tray items, the taskbar policy), and tests hand
    // in their own to see them run. An empty one does nothing.
    struct Effects {
        std::function<void()> scheduleTimer;            // interval
        std::function<void()> rebuildMenuBar;           // menuMetrics
        std::function<void()> refreshMenuBar;           // menuStyle, menuShowIcons
        std::function<void(bool showInDock)> setDocked; // showInDock
    };

    explicit Prefs(SettingsStore& store, Effects effects = {});

    // Replaces what assignments set off from now on.
    void setEffects(Effects effects) { effects_ = std::move(effects); }

    // The store under the settings, for the few keys that a page binds directly rather than
    // through a property here (the apps page's "showBackground").
    SettingsStore& store() const { return d_; }

    double interval() const { return interval_; } // seconds between samples
    // The longest interval the settings offer; the sampling never waits longer.
    static constexpr double longestInterval = 10;
    void setInterval(double seconds);

    const std::vector<MenuMetric>& menuMetrics() const { return menuMetrics_; }
    void setMenuMetrics(std::vector<MenuMetric> metrics);

    MenuStyle menuStyle() const { return menuStyle_; }
    void setMenuStyle(MenuStyle style);

    bool menuShowIcons() const { return menuShowIcons_; }
    void setMenuShowIcons(bool on);

    AppTheme theme() const { return theme_; }
    void setTheme(AppTheme theme);

    bool showInDock() const { return showInDock_; }
    void setShowInDock(bool on);

    bool alertsEnabled() const { return alertsEnabled_; }
    void setAlertsEnabled(bool on);

    double cpuAlertThreshold() const { return cpuAlertThreshold_; } // percent of one core
    void setCpuAlertThreshold(double percent);

    double cpuAlertMinutes() const { return cpuAlertMinutes_; }
    void setCpuAlertMinutes(double minutes);

    double memoryGrowthGB() const { return memoryGrowthGB_; } // GiB
    void setMemoryGrowthGB(double gib);

    double diskAlertMBps() const { return diskAlertMBps_; } // MiB/s written
    void setDiskAlertMBps(double mibPerSecond);

    double networkAlertMBps() const { return networkAlertMBps_; } // MiB/s in + out
    void setNetworkAlertMBps(double mibPerSecond);

    std::int64_t historyDays() const { return historyDays_; }
    void setHistoryDays(std::int64_t days);

    bool perAppNetwork() const { return perAppNetwork_; }
    void setPerAppNetwork(bool on);

    bool groupByApp() const { return groupByApp_; }
    void setGroupByApp(bool on);

    bool onboarded() const { return onboarded_; }
    void setOnboarded(bool on);

    // True when the metric has a tray item.
    bool hasMenuMetric(MenuMetric metric) const;

    // On: appends the metric unless it is listed already (then nothing at all happens).
    // Off: removes every occurrence, keeping the others' order; saves and rebuilds the tray
    // items even when the metric was not listed.
    void setMenuMetric(MenuMetric metric, bool on);

signals:
    void intervalChanged();
    void menuMetricsChanged();
    void menuStyleChanged();
    void menuShowIconsChanged();
    void themeChanged();
    void showInDockChanged();
    void alertsEnabledChanged();
    void cpuAlertThresholdChanged();
    void cpuAlertMinutesChanged();
    void memoryGrowthGBChanged();
    void diskAlertMBpsChanged();
    void networkAlertMBpsChanged();
    void historyDaysChanged();
    void perAppNetworkChanged();
    void groupByAppChanged();
    void onboardedChanged();

private:
    void saveMenuMetrics();

    SettingsStore& d_;
    Effects effects_;

    double interval_ = 2.0;
    std::vector<MenuMetric> menuMetrics_;
    MenuStyle menuStyle_ = MenuStyle::both;
    bool menuShowIcons_ = true;
    AppTheme theme_ = AppTheme::system;
    bool showInDock_ = true;
    bool alertsEnabled_ = true;
    double cpuAlertThreshold_ = 90.0;
    double cpuAlertMinutes_ = 3.0;
    double memoryGrowthGB_ = 2.0;
    double diskAlertMBps_ = 80.0;
    double networkAlertMBps_ = 20.0;
    std::int64_t historyDays_ = 30;
    bool perAppNetwork_ = true;
    bool groupByApp_ = true;
    bool onboarded_ = false;
};

} // namespace vellicor
