/*
 * Sizes itself to its text plus padding, then paints a capsule in a faint tint of the colour with
 * the text in the full colour on top. Measuring and painting both take their font from one helper,
 * so the text fits the size that was asked for.
 */
#include "ui/kit/Pill.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

constexpr double padX = 6, padY = 2;

QFont pillFont() {
    return kitFont(10, QFont::DemiBold, FontDesign::rounded);
}

} // namespace

Pill::Pill(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
}

void Pill::setText(const QString& text) {
    text_ = text;
    // The fixed size policy holds the pill to its hint, so a layout must be told that the hint
    // changed; a new colour needs just a repaint.
    updateGeometry();
    update();
}

void Pill::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize Pill::sizeHint() const {
    return {int(std::ceil(textWidth(pillFont(), text_) + 2 * padX)),
            int(std::ceil(lineHeight(pillFont()) + 2 * padY))};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(capsule(box), withOpacity(color_, 0.14));
    const QFont font = pillFont();
    QFontMetricsF m(font);
    painter.setFont(font);
    painter.setPen(color_);
    const QString shown =
        m.elidedText(text_, Qt::ElideRight, std::max(0.0, box.width() - 2 * padX));
    // The point given to drawText is the baseline, not the top: with a box 17 high, ascent 10 and
    // descent 3, it is (17 - 13) / 2 + 10 = 12.
    painter.drawText(QPointF(padX, (box.height() - m.ascent() - m.descent()) / 2 + m.ascent()),
                     shown);
}

} // namespace vellicor
