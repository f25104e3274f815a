#pragma once

// The rows of the flat process table: one per process, in the order given. A new list changes
// the rows in place, row by row: a row that shows another process or other figures than before
// is redrawn, the others are left alone, and rows are added or taken away at the end only. So
// indexes held on to stay with their row, not with their process: the table moves its
// selection after the pid itself.

#include "model/Snapshot.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vellicor {

class ProcessTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        processColumn,
        pidColumn,
        cpuColumn,
        memoryColumn,
        threadsColumn,
        parentColumn,
        columns
    };
    // True for a process of user 0, which shows a "root" pill after its name.
    static constexpr int rootRole = Qt::UserRole + 1;

    // `currentUser`: the user the app runs as; other users' CPU figures show as "—".
    explicit ProcessTableModel(std::uint32_t currentUser, QObject* parent = nullptr);

    void setProcesses(std::vector<ProcessUsage> processes);
    const std::vector<ProcessUsage>& processes() const { return processes_; }
    std::optional<int> rowOf(std::int32_t pid) const;

    void setCurrentUser(std::uint32_t uid);
    std::uint32_t currentUser() const { return currentUser_; }

    // The text of a cell, as the table shows it.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ProcessUsage> processes_;
    std::unordered_map<std::int32_t, int> rows_; // pid to row
    std::uint32_t currentUser_;
};

} // namespace vellicor
