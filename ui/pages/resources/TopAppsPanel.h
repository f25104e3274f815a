#pragma once

// The card near the foot of most resource pages: the apps that use the most of one resource in
// the latest sample, ranked by a tray metric, one row per app with its icon, its name, a bar of
// its share of the busiest app's figure and the figure itself. A click on a row opens the Apps
// page with that app selected. The card follows the Monitor by itself; rows are kept per app
// id from one sample to the next.

#include "model/Snapshot.h"
#include "sampling/settings/MenuMetric.h"
#include "ui/kit/HoverRow.h"
#include "ui/kit/Panel.h"
#include "ui/pages/resources/KeyedRows.h"

#include <optional>
#include <string>

class QVBoxLayout;

namespace vellicor {

class AppIconView;
class AppState;
class KitLabel;
class Monitor;
class UsageBar;

// What an app is ranked and measured by: CPU percent for cpu, gpu, temperature and fans, bytes
// for memory, bytes per second for network and disk (both directions), watts for battery.
double topAppMetricValue(const AppUsage& app, MenuMetric metric);

// The figure of one row: bytes for memory, a rate for network and disk, "2.5 W" for battery,
// CPU percent otherwise.
std::string topAppValueText(const AppUsage& app, MenuMetric metric);

class TopAppRow : public HoverRow {
    Q_OBJECT
public:
    TopAppRow(const QColor& tint, QWidget* parent = nullptr);

    void set(const AppUsage& app, MenuMetric metric, double scale);

    KitLabel* nameView() const { return name_; }
    UsageBar* bar() const { return bar_; }
    KitLabel* valueView() const { return value_; }

    static constexpr int nameWidth = 180;
    static constexpr int valueWidth = 90;

private:
    AppIconView* icon_;
    std::optional<std::string> iconPath_;
    KitLabel* name_;
    UsageBar* bar_;
    KitLabel* value_;
};

class TopAppsPanel : public Panel {
    Q_OBJECT
public:
    TopAppsPanel(Monitor& monitor, AppState& state, MenuMetric metric, const QString& title,
                 int limit, QWidget* parent = nullptr);

    // Reads the ranked apps of the latest sample afresh.
    void refresh();

    const std::vector<TopAppRow*>& rows() const { return rows_.rows(); }
    KitLabel* emptyView() const { return empty_; }

private:
    Monitor& monitor_;
    AppState& state_;
    MenuMetric metric_;
    int limit_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    KitLabel* empty_;
    KeyedRows<TopAppRow, QVBoxLayout> rows_;
};

} // namespace vellicor
