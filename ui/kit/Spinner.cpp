/*
 * Repaints a spinner from a phase that an endlessly looping animation moves from 0 to 1 once a
 * second. The animation is a child of the widget and is destroyed with it.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/GradientButton.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace vellicor {

Spinner::Spinner(double side, QWidget* parent) : QWidget(parent), side_(side) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        phase_ = v.toDouble();
        update();
    });
    turn_->start();
}

QSize Spinner::sizeHint() const {
    const int side = int(std::ceil(side_));
    return {side, side};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A widget smaller than the wanted side shrinks the spinner, a larger one centres it: 16 in a
    // width of 20 starts at x = 2.
    const double side = std::min<double>(side_, std::min(width(), height()));
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paintSpinner(p, square, secondaryColor(palette()), phase_);
}

} // namespace vellicor
