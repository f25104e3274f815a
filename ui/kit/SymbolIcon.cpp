/*
 * Paints one symbol centred in a widget of fixed size. The longer constructors delegate to the
 * first and then set a style or an own colour; at each paint an own colour wins over the style,
 * which is looked up in the palette of that moment.
 */
#include "ui/kit/SymbolIcon.h"

#include "ui/kit/Symbols.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

SymbolIcon::SymbolIcon(const QString& symbol, double pointSize, QWidget* parent)
    : QWidget(parent), symbol_(symbol), pointSize_(pointSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SymbolIcon::SymbolIcon(const QString& symbol, double pointSize, LabelStyle style, QWidget* parent)
    : SymbolIcon(symbol, pointSize, parent) {
    style_ = style;
}

SymbolIcon::SymbolIcon(const QString& symbol, double pointSize, const QColor& color,
                       QWidget* parent)
    : SymbolIcon(symbol, pointSize, parent) {
    color_ = color;
}

// The size hint depends on the point size alone, so another symbol needs a repaint but no new
// layout.
void SymbolIcon::setSymbol(const QString& symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

// While an own colour is set the new style is only stored; it shows once setColor is given none.
void SymbolIcon::setStyle(LabelStyle style) {
    style_ = style;
    update();
}

void SymbolIcon::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

QSize SymbolIcon::sizeHint() const {
    const int side = int(std::ceil(symbolSide(pointSize_)));
    return {side, side};
}

void SymbolIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSymbol(p, symbol_, rect(), symbolSide(pointSize_),
                color_ ? *color_ : labelColor(style_, palette()));
}

} // namespace vellicor
