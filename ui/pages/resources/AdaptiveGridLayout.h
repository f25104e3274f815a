#pragma once

// A grid whose columns adapt to the width it is given: as many columns as fit at their least
// width with the spacing between them, sharing the width evenly; the items fill the columns
// row by row, in order, each as wide as its column; a row is as high as its highest item,
// and the items of a row are centred in it.

#include <QLayout>
#include <QList>

namespace vellicor {

class AdaptiveGridLayout : public QLayout {
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                       QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    void addItem(QLayoutItem* item) override;
    // Puts `widget` at `index` (the end when out of range).
    void insertWidget(int index, QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // How many columns a width holds (at least one).
    int columnsFor(int width) const;
    // With even rows, no more columns than the items need and rows as full as each other: four
    // items where three fit make two rows of two rather than three and one.
    void setEvenRows(bool even) { evenRows_ = even; }

private:
    // Lays the items out in `rect` when `apply`; returns the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int minimumColumn_;
    int columnSpacing_;
    int rowSpacing_;
    bool evenRows_ = false;
};

} // namespace vellicor
