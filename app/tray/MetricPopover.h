#pragma once

// The popup under a tray item: the metric's header, its key figures, a chart of the last
// minutes, a few more rows, the apps that use the most of it, and a footer that opens the
// main window, the "Why Is It Slow?" page and the settings, checks for updates or quits.
// While it is open it follows every sample: figures and rows update in place, and widgets
// are made anew only when what there is to show changes (a battery or a fan comes or goes,
// the list of top apps grows or shrinks).
//
// The texts it shows are pure functions of the snapshot, declared here so they can be
// checked without a window.

#include "app/SidebarItem.h"
#include "model/Snapshot.h"
#include "sampling/settings/MenuMetric.h"
#include "ui/kit/LiveChart.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QVBoxLayout;
class QToolButton;

namespace vellicor {

class AppState;
class BigStat;
class KitLabel;
class Monitor;
class Prefs;
class ThemeSource;

// What the popover works with. The commands are the app's own; without one its menu item is
// shown disabled.
struct PopoverEnvironment {
    Monitor& monitor;
    AppState& app;
    Prefs& prefs;
    ThemeSource& theme;
    std::function<void()> closePopover; // closes the open popover, if any
    QAction* settings = nullptr;
    QAction* checkForUpdates = nullptr;
};

// ---- what it shows ----

// A key figure: caption, value, and its colour (none: the primary text colour).
struct PopoverFigure {
    QString label;
    QString value;
    std::optional<QColor> color;
    friend bool operator==(const PopoverFigure&, const PopoverFigure&) = default;
};

// A label and value row.
struct PopoverRow {
    QString label;
    QString value;
    friend bool operator==(const PopoverRow&, const PopoverRow&) = default;
};

struct PopoverFanRow {
    QString name;    // "Fan 1"
    double fraction; // of the way from the fan's least to its greatest speed
    QString speed;   // "Off" or "1800 rpm"
    friend bool operator==(const PopoverFanRow&, const PopoverFanRow&) = default;
};

struct PopoverChart {
    std::vector<ChartSeries> series;
    std::optional<double> top; // none: the chart's own top
    LiveChart::Format format;
};

QString popoverTitle(MenuMetric metric);

std::vector<PopoverFigure> popoverFigures(MenuMetric metric, const Snapshot& snapshot);
// The rows after the chart (network, disk) or after the figures (battery).
std::vector<PopoverRow> popoverRows(MenuMetric metric, const Snapshot& snapshot);
// The line shown in place of the figures: "No battery in this computer." on a machine without one.
std::optional<QString> popoverNote(MenuMetric metric, const Snapshot& snapshot);
// One row per fan for the temperature and fans popovers, none for the others.
std::vector<PopoverFanRow> popoverFanRows(MenuMetric metric, const Snapshot& snapshot);
// None for the battery, which has no chart.
std::optional<PopoverChart> popoverChart(MenuMetric metric);
// The metric the top apps are ranked and labelled by; none where the popover lists none (the
// GPU, and the network while per-app network sampling is off).
std::optional<MenuMetric> topAppsRanking(MenuMetric metric, bool perAppNetwork);
// The figure beside an app in the top apps list, by the metric it was ranked by.
QString appValueText(MenuMetric ranking, const AppUsage& app);
// The page "Open Vellicor" shows.
SidebarItem popoverPage(MenuMetric metric);

// How many points the chart shows at most, and how many top apps are listed.
inline constexpr std::size_t popoverChartPoints = 90;
inline constexpr std::int64_t popoverTopApps = 5;
inline constexpr int popoverWidth = 320;

// ---- the view ----

class MetricPopover : public QWidget {
    Q_OBJECT
public:
    MetricPopover(MenuMetric metric, PopoverEnvironment env, QWidget* parent = nullptr);

    MenuMetric metric() const { return metric_; }

    // The footer's actions.
    void openPage();
    void openDiagnosis();
    void openSettings();
    void checkForUpdates();
    void quitApp();

    // For checks: the menu of the footer's "…" button, the top apps' rows (each a widget
    // whose context menu quits that app), and the chart (none for the battery).
    QToolButton* moreButton() const { return more_; }
    std::vector<QWidget*> topAppRows() const;
    LiveChart* chart() const { return chart_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Shape {
        std::size_t figures = 0;
        std::vector<QString> rowLabels;
        std::size_t fans = 0;
        bool note = false;
        bool topApps = false;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    void refresh();
    void refreshPoints();
    void build(const Shape& shape);
    void fillTopApps(const std::vector<AppUsage>& apps);
    void applyFigureColors();
    std::vector<MetricPoint> chartPoints() const;

    MenuMetric metric_;
    PopoverEnvironment env_;
    QVBoxLayout* body_;
    QWidget* section_ = nullptr; // the metric's own part: rebuilt when its shape changes
    Shape shape_;
    bool built_ = false;
    std::vector<BigStat*> figures_;
    std::vector<std::optional<QColor>> figureColors_;
    std::vector<QWidget*> rows_;
    std::vector<QWidget*> fanRows_;
    KitLabel* note_ = nullptr;
    LiveChart* chart_ = nullptr;
    QWidget* topApps_ = nullptr;
    QVBoxLayout* topAppsList_ = nullptr;
    std::vector<QWidget*> appRows_;
    std::optional<MenuMetric> ranking_;
    QToolButton* more_ = nullptr;
};

} // namespace vellicor
