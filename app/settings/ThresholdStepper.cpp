/*
 * Shows a threshold as a title with a minus and a plus button, and steps it within its range.
 * setValue, stepUp and stepDown each store the new value and then call display, which writes the
 * title through the function given at construction and enables or disables the buttons. Only the
 * two step methods emit valueEdited.
 */
#include "app/settings/ThresholdStepper.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

// The value written as a whole number, truncated toward zero.
QString whole(double value) {
    // The cast is defined only within the range of long long, about ±9.22e18; setValue replaces
    // greater values before they are shown.
    return QString::number(static_cast<long long>(std::trunc(value)));
}

} // namespace

QString ThresholdStepper::percentOfCore(double value) {
    return whole(value) + QStringLiteral("% of a core");
}

QString ThresholdStepper::minutes(double value) {
    return whole(value) + QStringLiteral(" min");
}

QString ThresholdStepper::gigabytesIn10Min(double value) {
    return QString::asprintf("%.1f GB in 10 min", value);
}

QString ThresholdStepper::megabytesPerSecond(double value) {
    return whole(value) + QStringLiteral(" MB/s");
}

// The title function is called through display before the constructor returns, so it must not be
// empty.
ThresholdStepper::ThresholdStepper(double minimum, double maximum, double step, Title title,
                                   QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step),
      titleOf_(std::move(title)), value_(minimum) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    title_ = new KitLabel(QString(), kitFont(13), LabelStyle::primary, this);
    title_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title_);
    auto button = [this](const QString& text, const QString& name) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setAccessibleName(name);
        // Holding a button down keeps stepping, with a valueEdited for each step taken.
        b->setAutoRepeat(true);
        b->setFixedSize(24, 22);
        return b;
    };
    down_ = button(QStringLiteral("−"), QStringLiteral("Decrease"));
    up_ = button(QStringLiteral("+"), QStringLiteral("Increase"));
    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    pair->addWidget(down_);
    pair->addWidget(up_);
    row->addLayout(pair);
    connect(down_, &QToolButton::clicked, this, &ThresholdStepper::stepDown);
    connect(up_, &QToolButton::clicked, this, &ThresholdStepper::stepUp);
    display();
}

void ThresholdStepper::setValue(double value) {
    // Beyond these a value has no whole-number form; the nearest end stands in for it (and
    // for a value that is no number at all, the lower end).
    constexpr double limit = 9.2e18;
    // NaN is tested first because its comparisons are all false, so it would slip past the other
    // two branches. An ordinary value outside the range is kept as it stands: with a maximum of
    // 400, a stored 500 is shown as 500.
    if (std::isnan(value))
        value = minimum_;
    else if (value >= limit)
        value = maximum_;
    else if (value <= -limit)
        value = minimum_;
    value_ = value;
    display();
}

QString ThresholdStepper::title() const {
    return title_->text();
}

void ThresholdStepper::stepUp() {
    if (!(value_ < maximum_)) return;
    // Both ends matter here. In a range of 10 to 400 with a step of 10, 395 goes to 400, and a
    // stored −50 goes to 10, not to −40.
    value_ = std::clamp(value_ + step_, minimum_, maximum_);
    display();
    emit valueEdited(value_);
}

void ThresholdStepper::stepDown() {
    if (!(value_ > minimum_)) return;
    // In the same range a stored 500 would step to 490; the clamp brings it to 400 in one press.
    value_ = std::clamp(value_ - step_, minimum_, maximum_);
    display();
    emit valueEdited(value_);
}

void ThresholdStepper::display() {
    const QString title = titleOf_(value_);
    title_->setText(title);
    // A screen reader hears what a button changes and the value it stands at.
    setAccessibleTexts(down_, QStringLiteral("Decrease: ") + title);
    setAccessibleTexts(up_, QStringLiteral("Increase: ") + title);
    // For a value outside the range, the button that leads back into it stays enabled.
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

} // namespace vellicor
