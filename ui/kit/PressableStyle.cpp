/*
 * Turns a button's pressed and released signals into a short animation, whose values are written
 * as the scale of the button's SurfaceEffect. Reading the scale back leaves the button's effects
 * untouched and gives 1.0 when there is no such effect yet.
 */
#include "ui/kit/PressableStyle.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SurfaceEffect.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace vellicor {

PressableStyle::PressableStyle(QAbstractButton* button, double scale)
    : QObject(button), button_(button), scale_(scale), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (button_) SurfaceEffect::of(button_)->setScale(value.toDouble());
    });
    connect(button, &QAbstractButton::pressed, this, [this] { pressChanged(true); });
    connect(button, &QAbstractButton::released, this, [this] { pressChanged(false); });
}

double PressableStyle::currentScale() const {
    auto* effect = button_ ? qobject_cast<SurfaceEffect*>(button_->graphicsEffect()) : nullptr;
    return effect ? effect->scale() : 1.0;
}

void PressableStyle::pressChanged(bool pressed) {
    animation_->stop();
    // Starting from the scale on show avoids a jump: a button released at 0.98 on its way to 0.96
    // grows from 0.98 to 1.0.
    animation_->setStartValue(currentScale());
    animation_->setEndValue(pressed ? scale_ : 1.0);
    animation_->start();
}

} // namespace vellicor
