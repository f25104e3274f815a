/*
 * Paints a bare symbol as a push button. The size hint and the painting start from the same
 * symbolSide, and the colour is chosen anew at each paint.
 */
#include "ui/kit/SymbolButton.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

SymbolButton::SymbolButton(const QString& symbol, double pointSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), pointSize_(pointSize) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolButton::sizeHint() const {
    // Rounded up and 4 added, leaving at least 2 on each side: 13 points give 14.3, then 15, then
    // 19.
    const int side = int(std::ceil(symbolSide(pointSize_))) + 4;
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = isDown() ? primaryColor(palette()) : secondaryColor(palette());
    paintSymbol(p, symbol_, rect(), symbolSide(pointSize_), color);
}

} // namespace vellicor
