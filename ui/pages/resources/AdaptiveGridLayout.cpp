/*
 * Places items in equal columns whose number follows the width. One pass, arrange(), serves both
 * measuring and placing: heightForWidth() and minimumSize() run it without applying, setGeometry()
 * runs it with apply set, so the height reported to Qt comes from the same arithmetic that
 * positions the items. Changes to the item list call invalidate() when they go through
 * insertWidget() or takeAt(), so that Qt asks for the sizes again.
 */
#include "ui/pages/resources/AdaptiveGridLayout.h"

#include <QWidget>
#include <algorithm>

namespace vellicor {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                                       QWidget* parent)
    : QLayout(parent), minimumColumn_(minimumColumnWidth), columnSpacing_(columnSpacing),
      rowSpacing_(rowSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so it deletes them here; the widgets behind them belong to their
// parent widget and are not deleted. takeAt(0) returns null once the list is empty, which ends the
// loop.
AdaptiveGridLayout::~AdaptiveGridLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

void AdaptiveGridLayout::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    // The index is checked after addChildWidget(), which can take the widget out of a layout it
    // was already in and so shorten this list.
    if (index < 0 || index > items_.size()) index = int(items_.size());
    items_.insert(index, item);
    invalidate();
}

int AdaptiveGridLayout::count() const {
    return int(items_.size());
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool AdaptiveGridLayout::hasHeightForWidth() const {
    return true;
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize AdaptiveGridLayout::sizeHint() const {
    return minimumSize();
}

QSize AdaptiveGridLayout::minimumSize() const {
    // The least height it ever takes: every cell in one row. The height at a given width comes
    // from heightForWidth; a scroll area takes the minimum as a floor at every width, and the
    // height of one narrow column (eight cores one under another) would make a page scroll
    // that has room to spare.
    const QMargins m = contentsMargins();
    // Counting one gap per item is enough for columnsFor() to find a column for each: eight items
    // at 120 with gaps of 10 give 1040, and (1040 + 10) / 130 = 8.
    const int oneRow = int(items_.size()) * (minimumColumn_ + columnSpacing_);
    return QSize(minimumColumn_ + m.left() + m.right(),
                 arrange(QRect(0, 0, oneRow, 0), false) + m.top() + m.bottom());
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

int AdaptiveGridLayout::columnsFor(int width) const {
    // n columns need only n - 1 gaps, so one gap is added to the width before dividing. With 120
    // and 10, a width of 250 gives 260 / 130 = 2 columns, while 249 gives 1. The inner max keeps
    // the divisor from being zero.
    return std::max(1, (width + columnSpacing_) / std::max(1, minimumColumn_ + columnSpacing_));
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.push_back(item);
    // Besides having nothing to place, an empty list would make the row count below zero and then
    // divide by it.
    if (shown.empty()) return 0;
    int columns = columnsFor(rect.width());
    if (evenRows_) {
        // Both divisions round up. Four items where three columns fit need 2 rows, and 4 items
        // over 2 rows need 2 columns.
        const std::size_t rows = (shown.size() + std::size_t(columns) - 1) / std::size_t(columns);
        columns = int((shown.size() + rows - 1) / rows);
    }
    const double columnWidth =
        std::max(0.0, double(rect.width() - (columns - 1) * columnSpacing_) / columns);
    auto heightOf = [&](QLayoutItem* item) {
        const int w = int(columnWidth);
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    int y = rect.top();
    for (std::size_t first = 0; first < shown.size(); first += std::size_t(columns)) {
        const std::size_t end = std::min(shown.size(), first + std::size_t(columns));
        int rowHeight = 0;
        for (std::size_t i = first; i < end; ++i)
            rowHeight = std::max(rowHeight, heightOf(shown[i]));
        if (apply) {
            for (std::size_t i = first; i < end; ++i) {
                const int column = int(i - first);
                // Both edges are cut from the fractional position, so rounding does not add up
                // across the row. A width of 400 in three columns with gaps of 10 gives columns of
                // 126.67: the first cell runs from 0 to 126, the second from 136 to 263.
                const int x = rect.left() + int(column * (columnWidth + columnSpacing_));
                const int right = rect.left() + int((column + 1) * (columnWidth + columnSpacing_) -
                                                    columnSpacing_);
                const int h = std::min(rowHeight, heightOf(shown[i]));
                shown[i]->setGeometry(QRect(x, y + (rowHeight - h) / 2, right - x, h));
            }
        }
        y += rowHeight;
        // The gap is added only between rows, so the returned height has none after the last.
        if (end < shown.size()) y += rowSpacing_;
    }
    return y - rect.top();
}

} // namespace vellicor
