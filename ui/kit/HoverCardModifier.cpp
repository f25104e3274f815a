/*
 * Draws a card whose whole look follows from one hover progress. setHovering animates that
 * progress, and each step goes through apply, which hands the shadow and lift to the card's
 * SurfaceEffect and asks for a repaint; paintEvent then draws the fill and border. Both take their
 * values from hoverCardLook, so the parts move together.
 */
#include "ui/kit/HoverCardModifier.h"

#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vellicor {

namespace {

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace

HoverCardLook hoverCardLook(double hover, std::optional<QColor> tint, const QPalette& palette) {
    const QColor primary = primaryColor(palette);
    HoverCardLook look;
    // A tint fixes the fill, while the border, shadow and lift still follow `hover`: at 0.5 the
    // border's opacity is 0.05, the shadow radius 5 and the lift half a point.
    look.fill = tint ? withOpacity(*tint, 0.12)
                     : mix(Palette::cardFill(palette), withOpacity(primary, 0.065), hover);
    look.border = withOpacity(primary, 0.1 * hover);
    look.shadow = QColor::fromRgbF(0, 0, 0, float(0.12 * hover));
    look.shadowRadius = 10 * hover;
    look.shadowOffset = QPointF(0, 4 * hover);
    look.lift = 1 * hover;
    return look;
}

void paintHoverCard(QPainter& painter, const QRectF& rect, double radius, const HoverCardLook& look,
                    const std::optional<QRegion>& region) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (region)
        fillRoundedRect(painter, rect, radius, look.fill, *region);
    else
        painter.fillPath(continuousRoundedRect(rect, radius), look.fill);
    // At rest the border is fully transparent, so the stroke is skipped.
    if (look.border.alpha() > 0) {
        // Stroked inside the edge: the line's middle runs half its width in.
        QPen pen(look.border, 1);
        painter.strokePath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5),
                           pen);
    }
    painter.restore();
}

HoverCardModifier::HoverCardModifier(double radius, std::optional<QColor> tint, QWidget* parent)
    : QWidget(parent), radius_(radius), tint_(tint), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        apply();
    });
}

void HoverCardModifier::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    animation_->stop();
    // A card that is not visible jumps straight to its end state, so it does not appear halfway
    // through a change.
    if (!isVisible()) {
        progress_ = hovering ? 1 : 0;
        apply();
        return;
    }
    // Starts from the progress drawn now, so a reversal does not jump: leaving at 0.4 eases from
    // 0.4 to 0, still over the full duration.
    animation_->setStartValue(progress_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
}

void HoverCardModifier::setTint(std::optional<QColor> tint) {
    tint_ = tint;
    // The shadow and lift do not depend on the tint, so a repaint is enough and apply is not
    // needed.
    update();
}

void HoverCardModifier::apply() {
    const HoverCardLook look = hoverCardLook(progress_, tint_, palette());
    SurfaceEffect* effect = SurfaceEffect::of(this);
    effect->setShadow(look.shadow, look.shadowRadius, look.shadowOffset);
    effect->setLift(look.lift);
    update();
}

void HoverCardModifier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintHoverCard(painter, rect(), radius_, hoverCardLook(progress_, tint_, palette()));
}

} // namespace vellicor
