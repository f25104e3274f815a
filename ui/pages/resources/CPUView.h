#pragma once

// The CPU page: the load of the whole machine (total, user, system, load averages) with its
// recent history, the processor and its core counts, the load of every logical core, the apps
// that use the most CPU, and a note when processes outside every app use a noticeable share.

#include "model/Snapshot.h"
#include "ui/pages/resources/AdaptiveGridLayout.h"
#include "ui/pages/resources/KeyedRows.h"
#include "ui/pages/resources/ResourcePage.h"

#include <string>

namespace vellicor {

class BigStat;
class KitLabel;
class LiveChart;
class TopAppsPanel;
class UsageBar;

// The label of the core at `position` (from 0) of `cpu.cores`, which holds the efficiency cores
// first: "E-core 1" … then "P-core 1" …, or "Core 1" … where no efficiency cores are reported.
std::string coreLabel(std::size_t position, const CPUStats& cpu);

// The line under the chart: the processor, then its core counts.
std::string chipCaption(const CPUStats& cpu);

// The note on processor time that belongs to no app; none while it is 1 % of a core or less.
// It speaks of other users' processes and administrator rights only when `needsRights`
// (some processes' figures are refused to the user); else it tells apart what processes that
// ended between samples used (`endedCPU`, at most the whole) and the rest.
std::optional<std::string> systemCPUNote(double systemCPU, double endedCPU, bool needsRights);

class CoreCell : public QWidget {
    Q_OBJECT
public:
    explicit CoreCell(QWidget* parent = nullptr);
    void set(const QString& label, double share, const QColor& color);

    KitLabel* labelView() const { return label_; }
    KitLabel* valueView() const { return value_; }
    UsageBar* bar() const { return bar_; }

private:
    KitLabel* label_;
    KitLabel* value_;
    UsageBar* bar_;
};

class CPUView : public ResourcePage {
    Q_OBJECT
public:
    explicit CPUView(const PageEnvironment& env, QWidget* parent = nullptr);

    BigStat* totalStat() const { return total_; }
    BigStat* userStat() const { return user_; }
    BigStat* systemStat() const { return system_; }
    BigStat* loadStat() const { return load_; }
    LiveChart* chart() const { return chart_; }
    KitLabel* caption() const { return caption_; }
    const std::vector<CoreCell*>& cores() const { return cores_.rows(); }
    TopAppsPanel* topApps() const { return topApps_; }
    KitLabel* note() const { return note_; }

protected:
    void refresh() override;
    void refreshPoints() override;

private:
    BigStat* total_;
    BigStat* user_;
    BigStat* system_;
    BigStat* load_;
    LiveChart* chart_;
    KitLabel* caption_;
    QWidget* grid_;
    KeyedRows<CoreCell, AdaptiveGridLayout> cores_;
    TopAppsPanel* topApps_;
    KitLabel* note_;
};

} // namespace vellicor
