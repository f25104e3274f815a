#pragma once

// The rows of the flat process table: one per process, in the order given, identified by pid.
// A new list changes the rows in place: when the same pids stand in the same order only the
// rows whose figures changed are redrawn; otherwise the rows are re-laid, and every index the
// view holds on to (its selection, its current row) follows its pid to the new row, or goes
// away with a process that left the list.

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
    enum Column { process, pid, cpu, memory, threads, parent, columns };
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
