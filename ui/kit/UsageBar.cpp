/*
 * Draws a bar whose fill glides to each new fraction. The target is what was asked for and the
 * shown value is what is painted; the animation moves the second towards the first.
 */
#include "ui/kit/UsageBar.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace vellicor {

// A bar 200 wide and 8 high at 0.02 would fill 4, so it is raised to 8. A fraction that isn't
// finite counts as 0 and is not visible.
UsageBarFill usageBarFill(double fraction, double barWidth, double height) {
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return {std::max(height, barWidth * f), std::isfinite(fraction) && fraction > 0.001};
}

UsageBar::UsageBar(double fraction, const QColor& color, double height, QWidget* parent)
    : QWidget(parent), target_(fraction), shown_(fraction), color_(color), height_(height),
      animation_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
}

void UsageBar::setFraction(double fraction) {
    // Compared with the target, not the shown value, so repeating a fraction midway doesn't
    // restart the animation.
    if (fraction == target_) return;
    target_ = fraction;
    animation_->stop();
    // A hidden bar jumps to its value, so it doesn't start moving from an old one when shown.
    if (!isVisible()) {
        shown_ = fraction;
        update();
        return;
    }
    // Starts from what is drawn now, so a change midway goes on without a jump.
    animation_->setStartValue(shown_);
    animation_->setEndValue(fraction);
    animation_->start();
}

void UsageBar::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize UsageBar::sizeHint() const {
    return {120, int(std::ceil(height_))};
}

void UsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget's height is rounded up, so the track is centred: 6.5 in a widget of 7 starts at
    // 0.25.
    const QRectF track(0, (height() - height_) / 2, width(), height_);
    painter.fillPath(capsule(track), withOpacity(primaryColor(palette()), 0.08));
    // While it animates the fill follows the drawn fraction, but whether it shows at all is
    // decided by the fraction asked for.
    UsageBarFill fill = usageBarFill(shown_, width(), height_);
    fill.visible = usageBarFill(target_, width(), height_).visible;
    if (!fill.visible) return;
    // The minimum width can exceed a very narrow widget, so the fill is cut to the track.
    const QRectF bar(track.left(), track.top(), std::min(fill.width, track.width()), height_);
    painter.fillPath(capsule(bar), standardGradient(color_, bar));
}

} // namespace vellicor
