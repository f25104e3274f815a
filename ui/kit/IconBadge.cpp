/*
 * Paints a symbol centred on a gradient-filled rounded square, with proportions that follow from
 * the side alone. The widget stores the symbol, colour and side, and leaves the drawing to
 * paintIconBadge, which can also paint onto another painter.
 */
#include "ui/kit/IconBadge.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

// A side of 50 gives a symbol of 25 points and a corner radius of 14.
IconBadgeMetrics iconBadgeMetrics(double size) {
    return {size / 2, 0.28 * size};
}

void paintIconBadge(QPainter& painter, QPointF origin, double size, const QString& symbol,
                    const QColor& color) {
    const IconBadgeMetrics m = iconBadgeMetrics(size);
    const QRectF square(origin, QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(square, m.cornerRadius),
                     standardGradient(color, square));
    paintSymbol(painter, symbol, square, symbolSide(m.symbolPointSize), Qt::white);
    painter.restore();
}

IconBadge::IconBadge(const QString& symbol, const QColor& color, double size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), color_(color), size_(size) {
    // Rounded up so that a fractional side is not cut: 22.5 gets a widget of 23, and paintEvent
    // centres the badge with 0.25 to spare on each side.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void IconBadge::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}

void IconBadge::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize IconBadge::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void IconBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintIconBadge(painter, QPointF((width() - size_) / 2, (height() - size_) / 2), size_, symbol_,
                   color_);
}

} // namespace vellicor
