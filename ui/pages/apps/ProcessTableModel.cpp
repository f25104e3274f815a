/*
 * Backs the flat table with one vector of processes in which the position is the row. A new sample
 * enters through setProcesses, which turns the difference from the old list into row removals,
 * insertions and dataChanged ranges, then rebuilds the pid index that rowOf reads. Views pull the
 * figures back through data, which takes its text from cellText. The current user decides only
 * what the CPU column shows.
 */
#include "ui/pages/apps/ProcessTableModel.h"

#include "model/Formatters.h"

namespace vellicor {

namespace {

const QString dash = QStringLiteral("—");

} // namespace

ProcessTableModel::ProcessTableModel(std::uint32_t currentUser, QObject* parent)
    : QAbstractTableModel(parent), currentUser_(currentUser) {}

void ProcessTableModel::setProcesses(std::vector<ProcessUsage> processes) {
    // Rows past the new end go, rows past the old end come; every other row is compared with
    // what it shows now, and only the runs of rows that differ are redrawn. A list in a new
    // order redraws only the rows that moved (the busy ones at the top, mostly), not the table.
    const std::size_t before = processes_.size(), after = processes.size();
    // The last row given is inclusive: going from 5 processes to 3 removes rows 3 to 4. The vector
    // must shrink between the begin and end calls, as views rely on the row count changing there.
    if (after < before) {
        beginRemoveRows({}, int(after), int(before) - 1);
        processes_.resize(after);
        endRemoveRows();
    }
    // Collected before the move below overwrites the old list. If rows 0, 1 and 4 differ, the runs
    // are (0, 1) and (4, 4), so two signals go out instead of three.
    std::vector<std::pair<int, int>> runs;
    for (std::size_t i = 0; i < std::min(before, after); ++i) {
        if (processes[i] == processes_[i]) continue;
        if (!runs.empty() && runs.back().second == int(i) - 1)
            runs.back().second = int(i);
        else
            runs.emplace_back(int(i), int(i));
    }
    if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        processes_ = std::move(processes);
        endInsertRows();
    } else {
        processes_ = std::move(processes);
    }
    rows_.clear();
    rows_.reserve(processes_.size());
    // emplace keeps the first entry, so a pid listed twice maps to its upper row.
    for (std::size_t i = 0; i < processes_.size(); ++i)
        rows_.emplace(processes_[i].pid, int(i));
    // Sent last, because a slot may read cells or call rowOf at once and must find the new list in
    // both.
    for (auto [first, last] : runs)
        emit dataChanged(index(first, 0), index(last, columns - 1));
}

std::optional<int> ProcessTableModel::rowOf(std::int32_t pid) const {
    auto found = rows_.find(pid);
    if (found == rows_.end()) return std::nullopt;
    return found->second;
}

void ProcessTableModel::setCurrentUser(std::uint32_t uid) {
    if (uid == currentUser_) return;
    currentUser_ = uid;
    // With no rows the last index would be row -1, hence the check.
    if (!processes_.empty())
        emit dataChanged(index(0, cpuColumn), index(int(processes_.size()) - 1, cpuColumn));
}

QString ProcessTableModel::cellText(int row, int column) const {
    if (row < 0 || std::size_t(row) >= processes_.size()) return {};
    const ProcessUsage& p = processes_[std::size_t(row)];
    switch (column) {
    case processColumn:
        return QString::fromStdString(p.name);
    case pidColumn:
        return QString::number(p.pid);
    case cpuColumn:
        // Only the user's own processes: other users' figures are not the user's to act on.
        return p.uid == currentUser_ ? QString::fromStdString(formatPercent(p.cpu)) : dash;
    case memoryColumn:
        // A memory figure of zero shows as the dash, not as zero bytes; the thread count below
        // does the same for anything under 1.
        return p.memory ? QString::fromStdString(formatBytes(double(p.memory))) : dash;
    case threadsColumn:
        return p.threads >= 1 ? QString::number(p.threads) : dash;
    case parentColumn:
        return QString::number(p.ppid);
    default:
        return {};
    }
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(processes_.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= processes_.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case rootRole:
        return processes_[std::size_t(index.row())].uid == 0;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* titles[] = {"Process", "PID", "CPU", "Memory", "Threads", "Parent"};
    // Guards the array access below; a new column needs a title at the same position.
    if (section < 0 || section >= columns) return {};
    return QString::fromLatin1(titles[section]);
}

Qt::ItemFlags ProcessTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vellicor
