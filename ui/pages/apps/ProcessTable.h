#pragma once

// The flat list of the apps page: every process of the sample, in the order given, in one
// table of six columns (Process, PID, CPU, Memory, Threads, Parent) with single selection. A
// secondary click opens a menu to inspect, quit or force quit the process, a double click
// opens the inspector. The selection follows its process from sample to sample and is gone
// once the process leaves the list. The columns cannot be sorted by the user: the page orders
// the list.
//
// Thread counts cost a read per process, so the table asks the Monitor for them only while it
// is on screen, and stops them when it leaves the screen or is deleted.

#include "model/Snapshot.h"

#include <QTableView>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QMenu;

namespace vellicor {

class AppState;
class Monitor;
class ProcessTableModel;

class ProcessTable : public QTableView {
    Q_OBJECT
public:
    ProcessTable(AppState& state, Monitor& monitor, QWidget* parent = nullptr);
    ~ProcessTable() override;

    // The rows, already filtered and ordered.
    void setProcesses(std::vector<ProcessUsage> processes);
    ProcessTableModel* tableModel() const { return model_; }

    // The selected process, if any.
    std::optional<std::int32_t> selection() const;
    // The processes a secondary click at `point` (in the viewport) applies to: the row there,
    // or none away from the rows.
    std::set<std::int32_t> rowsAt(QPoint point) const;
    // A new menu for those processes; without a process it has no items. It belongs to the
    // table and deletes itself once closed.
    QMenu* makeMenu(const std::set<std::int32_t>& pids);
    // What a double click on those processes does: inspect the first.
    void openInspector(const std::set<std::int32_t>& pids);

    // Whose CPU figures show: the app's own user unless set.
    void setCurrentUser(std::uint32_t uid);
    // True while the table has thread counts asked for.
    bool wantsThreads() const { return wantsThreads_; }

    static constexpr int minimumTableHeight = 520;
    static constexpr int rowHeight = 24;
    static constexpr int pidWidth = 60, cpuWidth = 70, memoryWidth = 90, threadsWidth = 60,
                         parentWidth = 60;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void wantThreads(bool on);
    void applyColours();

    AppState& state_;
    Monitor& monitor_;
    ProcessTableModel* model_;
    bool wantsThreads_ = false;
};

} // namespace vellicor
