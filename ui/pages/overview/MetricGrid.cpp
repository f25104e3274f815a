/*
 * Lays metric cards out in equal columns and reports the height they need for a given width.
 * setCards either updates the existing cards or rebuilds them, then place sets their geometry; a
 * resize runs place again. heightForWidth and place both take their columns from cardColumns and
 * their row height from cardHeight, so the height asked of the layout matches the rows laid out.
 */
#include "ui/pages/overview/MetricGrid.h"

#include "ui/pages/overview/MetricCard.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

// n columns need n * minimum + (n - 1) * spacing, hence the spacing added to the width. With 200
// and 12, a width of 836 gives 848 / 212 = 4 columns, and 835 gives 3.
int adaptiveColumns(double width, double minimum, double spacing) {
    return std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
}

int cardColumns(double width, double minimum, double spacing, std::size_t count) {
    const int fit = adaptiveColumns(width, minimum, spacing);
    if (count == 0) return fit;
    // Both divisions round up. Seven cards where five fit need 2 rows, then 4 columns, so the rows
    // hold 4 and 3. The count of zero has returned above, so rows is at least 1.
    const std::size_t rows = (count + std::size_t(fit) - 1) / std::size_t(fit);
    return int((count + rows - 1) / rows);
}

MetricGrid::MetricGrid(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MetricGrid::setCards(const std::vector<MetricCardData>& cardData) {
    bool same = cardData.size() == cards_.size();
    // Order counts as well as membership. The test of `same` comes first, so lists of different
    // sizes are never indexed.
    for (std::size_t i = 0; same && i < cardData.size(); ++i)
        same = cards_[i]->data().metric == cardData[i].metric;
    if (same) {
        for (std::size_t i = 0; i < cardData.size(); ++i)
            cards_[i]->setData(cardData[i]);
        return;
    }
    // Another set of metrics: the cards are made again in the new order.
    for (MetricCard* card : cards_)
        delete card;
    cards_.clear();
    for (const MetricCardData& d : cardData) {
        auto* card = new MetricCard(d, this);
        // The target is read at the click and not captured here, so it follows later setData
        // calls.
        connect(card, &QAbstractButton::clicked, this,
                [this, card] { emit opened(card->data().target); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        cards_.push_back(card);
    }
    // The layout must ask for the height again, but a resize event follows only if the size really
    // changes, so place() is also called directly.
    updateGeometry();
    place();
}

int MetricGrid::columns() const {
    return cardColumns(width(), minimumColumn, spacing, cards_.size());
}

int MetricGrid::cardHeight() const {
    int h = 0;
    for (const MetricCard* card : cards_)
        h = std::max(h, card->sizeHint().height());
    return h;
}

int MetricGrid::heightForWidth(int width) const {
    // Without this, zero rows would give a height of minus one spacing.
    if (cards_.empty()) return 0;
    const int columns = cardColumns(width, minimumColumn, spacing, cards_.size());
    const int rows = int((cards_.size() + std::size_t(columns) - 1) / std::size_t(columns));
    return rows * cardHeight() + (rows - 1) * spacing;
}

QSize MetricGrid::sizeHint() const {
    return {int(4 * minimumColumn + 3 * spacing),
            heightForWidth(int(4 * minimumColumn + 3 * spacing))};
}

QSize MetricGrid::minimumSizeHint() const {
    // The height follows the width (see heightForWidth); a minimum of one column's height
    // would make the page taller than its content at every width.
    return {int(minimumColumn), cards_.empty() ? 0 : cardHeight()};
}

void MetricGrid::resizeEvent(QResizeEvent* event) {
    place();
    QWidget::resizeEvent(event);
}

void MetricGrid::place() {
    const int n = columns();
    const double column = (width() - double(spacing) * (n - 1)) / n;
    const int h = cardHeight();
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const int c = int(i % std::size_t(n)), r = int(i / std::size_t(n));
        // Both edges are rounded, not the width, so errors do not add up. At width 700 with three
        // columns of 225.33, the cards span 0 to 225, 237 to 463 and 475 to 700, ending exactly at
        // the right edge.
        const int left = int(std::round(c * (column + spacing)));
        const int right = int(std::round(c * (column + spacing) + column));
        cards_[i]->setGeometry(left, r * (h + spacing), right - left, h);
    }
}

} // namespace vellicor
