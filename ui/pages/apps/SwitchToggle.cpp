/*
 * Paints a label with a switch at its right end and leaves clicks, keys and the checked state to
 * QAbstractButton. sizeHint and paintEvent divide the width the same way, into label, gap and
 * track, so a change to one must be made in the other.
 */
#include "ui/pages/apps/SwitchToggle.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

QFont labelFont() {
    return kitFont(11.5);
}

} // namespace

SwitchToggle::SwitchToggle(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const {
    const double label = textWidth(labelFont(), text());
    // Rounded up, so that a fractional text width does not cut the label.
    return {int(std::ceil(label + labelGap + trackWidth)),
            int(std::ceil(std::max(trackHeight, lineHeight(labelFont()))))};
}

QRectF SwitchToggle::trackRect() const {
    return {width() - trackWidth, (height() - trackHeight) / 2, trackWidth, trackHeight};
}

// The label and the gap count as well as the track, so a click on the text flips the switch too.
bool SwitchToggle::hitButton(const QPoint& point) const {
    return rect().contains(point);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = appearanceOf(pal) == Appearance::dark;

    painter.setFont(labelFont());
    painter.setPen(isEnabled() ? primaryColor(pal) : tertiaryColor(pal));
    painter.drawText(QRectF(0, 0, width() - trackWidth - labelGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track = trackRect();
    const QColor on = pal.color(QPalette::Highlight);
    painter.fillPath(capsule(track),
                     isChecked() ? on : withOpacity(primaryColor(pal), dark ? 0.2 : 0.12));
    // The knob keeps a margin of 1 within the track. A track 16 high gives a knob of 14, which
    // starts 1 from the left when off and ends 1 from the right when on.
    const double knob = track.height() - 2;
    const QRectF knobRect(isChecked() ? track.right() - 1 - knob : track.left() + 1,
                          track.top() + 1, knob, knob);
    painter.setPen(QPen(withOpacity(QColor(Qt::black), 0.12), 0.5));
    painter.setBrush(dark && !isChecked() ? QColor::fromRgbF(0.85f, 0.85f, 0.85f)
                                          : QColor(Qt::white));
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(on, 0.6), 2));
        // The knob's brush is still set at this point; without this the ring's path would be
        // filled and cover the switch.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(track.adjusted(-1.5, -1.5, 1.5, 1.5)));
    }
}

} // namespace vellicor
