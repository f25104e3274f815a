/*
 * Lays parts out from left to right with widths in proportion to their values, then paints them as
 * gradient blocks clipped to one rounded bar. The layout is recomputed at each paint, so new parts
 * or a new width need nothing more than a repaint.
 */
#include "ui/kit/SegmentBar.h"

#include "ui/kit/Shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

std::vector<SegmentPlacement> segmentLayout(const std::vector<Segment>& parts, double barWidth) {
    double sum = 0;
    for (const Segment& s : parts)
        if (std::isfinite(s.value)) sum += s.value;
    // Values summing to less than 1 count as shares of a full bar and leave the rest empty: 0.5
    // and 0.25 take half and a quarter. Larger sums are scaled to fit, so 3 and 1 take three
    // quarters and one quarter.
    const double total = std::max(1.0, sum);
    std::vector<SegmentPlacement> placed;
    placed.reserve(parts.size());
    double x = 0;
    for (const Segment& s : parts) {
        // A value that is not finite still gets an entry, of width 0, because painting matches
        // placements to parts by index.
        const double value = std::isfinite(s.value) ? s.value : 0;
        const double width = std::max(0.0, barWidth * value / total - SegmentBar::gap);
        placed.push_back({x, width});
        x += width + SegmentBar::gap;
    }
    return placed;
}

SegmentBar::SegmentBar(std::vector<Segment> parts, double height, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), height_(height) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
}

void SegmentBar::setParts(std::vector<Segment> parts) {
    parts_ = std::move(parts);
    update();
}

QSize SegmentBar::sizeHint() const {
    return {120, int(std::ceil(height_))};
}

void SegmentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget's height is rounded up to whole pixels, so a bar of 7.5 sits 0.25 down in a
    // widget of 8.
    const QRectF bar(0, (height() - height_) / 2, width(), height_);
    painter.setClipPath(continuousRoundedRect(bar, radius));
    const auto placed = segmentLayout(parts_, bar.width());
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (placed[i].width <= 0) continue;
        const QRectF r(bar.left() + placed[i].x, bar.top(), placed[i].width, height_);
        painter.fillRect(r, standardGradient(parts_[i].color, r));
    }
}

} // namespace vellicor
