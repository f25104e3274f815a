#pragma once

// The overview's grid of metric cards: as many columns as fit at 200 points or more each, 12
// points apart, sharing the width equally, but never more columns than cards need: a wide
// window spreads its cards across the row rather than leaving empty columns beside them, and
// the rows are kept even (six cards where five fit make two rows of three). Rows 12 points
// apart. The cards stay while the
// same metrics are shown and take each sample's figures in place; a card is made or removed
// only when a reading appears or goes (a GPU, a battery, a temperature).

#include "ui/pages/overview/OverviewFigures.h"

#include <QWidget>
#include <vector>

namespace vellicor {

class MetricCard;

// The number of columns of at least `minimum` points, `spacing` apart, that fit in `width`;
// at least one.
int adaptiveColumns(double width, double minimum, double spacing);
// The columns for `count` cards: as few as hold them in the fewest rows that `width` allows.
int cardColumns(double width, double minimum, double spacing, std::size_t count);

class MetricGrid : public QWidget {
    Q_OBJECT
public:
    explicit MetricGrid(QWidget* parent = nullptr);

    void setCards(const std::vector<MetricCardData>& cards);
    const std::vector<MetricCard*>& cards() const { return cards_; }
    int columns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double minimumColumn = 200;
    static constexpr int spacing = 12;

signals:
    // A card was clicked: the page it leads to.
    void opened(SidebarItem target);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int cardHeight() const;

    std::vector<MetricCard*> cards_;
};

} // namespace vellicor
