#pragma once

// Keeps a run of row widgets in a box layout in step with a list that is published again and
// again (ports, containers, agent sessions), so that a new list updates the rows that stay
// instead of building every row afresh: the row of a key that stays is reused and moved into
// place, a new key gets a new row, and the rows of keys that left are removed. A key that
// occurs more than once in a list gets one row per occurrence.

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

namespace vellicor {

template <class Key, class Row> class KeyedRows {
public:
    // The rows take the places of `layout` from `first` on.
    explicit KeyedRows(QBoxLayout* layout, int first = 0) : layout_(layout), first_(first) {}

    // Arranges one row per key, in the order of `keys`; `make(i)` builds the row for the key
    // at `i` when there is none yet. Returns the rows in that order, for the caller to fill.
    template <class Make>
    const std::vector<Row*>& arrange(const std::vector<Key>& keys, Make make) {
        std::map<std::pair<Key, int>, QPointer<Row>> kept;
        std::map<Key, int> seen;
        std::vector<Row*> ordered;
        ordered.reserve(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::pair<Key, int> slot{keys[i], seen[keys[i]]++};
            auto it = rows_.find(slot);
            Row* row = nullptr;
            if (it != rows_.end() && it->second) {
                row = it->second;
                rows_.erase(it);
            } else {
                row = make(i);
            }
            kept.emplace(slot, row);
            ordered.push_back(row);
        }
        // What is left belongs to keys that are gone.
        for (auto& [slot, row] : rows_) {
            if (!row) continue;
            layout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_ = std::move(kept);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const int place = first_ + int(i);
            if (layout_->indexOf(ordered[i]) == place) continue;
            layout_->removeWidget(ordered[i]);
            layout_->insertWidget(place, ordered[i]);
            ordered[i]->show();
        }
        ordered_ = std::move(ordered);
        return ordered_;
    }

    // The rows in list order.
    const std::vector<Row*>& rows() const { return ordered_; }

private:
    QBoxLayout* layout_;
    int first_;
    std::map<std::pair<Key, int>, QPointer<Row>> rows_;
    std::vector<Row*> ordered_;
};

} // namespace vellicor
