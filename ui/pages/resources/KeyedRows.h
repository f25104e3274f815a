#pragma once

// The rows of a list that a new sample brings again: each row belongs to a key (an app's id, a
// volume's path, a core's position) and lives as long as its key is listed, so a sample only
// changes the figures of the rows it keeps, adds the rows of new keys and drops the rows of keys
// that are gone. A pass takes the rows in the new order, then `finish` puts them in that order.

#include "ui/pages/resources/ResourceStyle.h"

#include <QWidget>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellicor {

template <class Row, class Layout> class KeyedRows {
public:
    // The rows go into `layout` from `offset` on (what lies before them stays first).
    explicit KeyedRows(Layout* layout, int offset = 0) : layout_(layout), offset_(offset) {}

    // The row of `key` for this pass, made with `make` when the key is new.
    template <class Make> Row* take(const std::string& key, Make&& make) {
        auto it = rows_.find(key);
        Row* row = it != rows_.end() ? it->second : nullptr;
        if (!row) {
            row = make();
            rows_[key] = row;
        }
        if (taken_.insert(key).second) order_.push_back(row);
        return row;
    }

    // Ends the pass: the rows taken stand in the order taken; the others are deleted.
    void finish() {
        bool changed = false;
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (taken_.contains(it->first)) {
                ++it;
                continue;
            }
            delete it->second;
            it = rows_.erase(it);
            changed = true;
        }
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const int index = offset_ + int(i);
            if (layout_->indexOf(order_[i]) == index) continue;
            layout_->removeWidget(order_[i]);
            layout_->insertWidget(index, order_[i]);
            changed = true;
        }
        if (changed) relayoutUpwards(layout_->parentWidget());
        shown_ = std::move(order_);
        order_.clear();
        taken_.clear();
    }

    // The rows of the last pass, in their order.
    const std::vector<Row*>& rows() const { return shown_; }
    std::size_t size() const { return shown_.size(); }

private:
    Layout* layout_;
    int offset_;
    std::unordered_map<std::string, Row*> rows_;
    std::unordered_set<std::string> taken_;
    std::vector<Row*> order_;
    std::vector<Row*> shown_;
};

} // namespace vellicor
