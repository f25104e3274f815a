#pragma once

// The rows of the overview's "Busiest right now" panel: a header (APP, CPU, MEMORY) and one
// row per app with its icon, name, processor share and memory, the share and memory in
// orange and a "busy" pill when they run high. A plain list in the columns of the apps
// table's compact form; the rows are kept and take each sample's figures in place.

#include "model/Snapshot.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace vellicor {

class AppIconView;
class KitLabel;
class Pill;

class BusiestRow : public QWidget {
    Q_OBJECT
public:
    explicit BusiestRow(QWidget* parent = nullptr);

    void setApp(const AppUsage& app);
    KitLabel* nameView() const { return name_; }
    KitLabel* cpuView() const { return cpu_; }
    KitLabel* memoryView() const { return memory_; }
    Pill* busyPill() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    AppIconView* icon_;
    KitLabel* name_;
    Pill* busy_;
    KitLabel* cpu_;
    KitLabel* memory_;
    std::optional<QString> path_;
    bool hotCPU_ = false;
    bool hotMemory_ = false;
};

class BusiestList : public QWidget {
    Q_OBJECT
public:
    explicit BusiestList(QWidget* parent = nullptr);

    // The apps in the order shown.
    void setApps(const std::vector<AppUsage>& apps);
    // The rows on show, in order.
    std::vector<BusiestRow*> rows() const;
    KitLabel* emptyView() const { return empty_; }

    static constexpr int valueColumn = 86;
    // Above this the processor share (percent of one core) shows as busy.
    static constexpr double busyCPU = 80;
    // Above this the memory (bytes) shows as high.
    static constexpr std::uint64_t highMemory = 4ull << 30;

private:
    std::vector<BusiestRow*> rows_;
    std::size_t shown_ = 0;
    QWidget* emptyBox_;
    KitLabel* empty_;
};

} // namespace vellicor
