/*
 * Paints a chevron with a text beside it and measures itself to fit both. A click does not change
 * the open state here. The owner reacts to clicked and calls setOpen with the outcome.
 */
#include "ui/tools/agents/DisclosureButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

DisclosureButton::DisclosureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DisclosureButton::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    // A repaint is enough: sizeHint does not depend on open_, so the layout can stay.
    update();
}

QString DisclosureButton::symbol() const {
    return open_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QSize DisclosureButton::sizeHint() const {
    const QFont font = kitFont(pointSize);
    const double side = symbolSide(pointSize);
    // Rounded up so the text is not cut: a symbol side of 14.4, the gap of 4 and a text 60.3 wide
    // make 78.7, hence 79.
    return {int(std::ceil(side + gap + textWidth(font, text()))),
            int(std::ceil(std::max(side, lineHeight(font))))};
}

void DisclosureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = isDown() ? primaryColor(palette()) : secondaryColor(palette());
    const double side = symbolSide(pointSize);
    paintSymbol(p, symbol(), QRectF(0, 0, side, height()), side * 0.8, color);
    p.setFont(kitFont(pointSize));
    p.setPen(color);
    p.drawText(QRectF(side + gap, 0, width() - side - gap, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace vellicor
