/*
 * Paints small single-purpose widgets by hand: a text-only button, a bare symbol button, a label
 * shortened in the middle, a spinner and a plain symbol. The size hints use the same font or
 * symbol measurements as the painting, so a layout reserves the room the drawing needs. Colours
 * that the caller did not give are read from the palette during painting, so they follow a palette
 * change at the next repaint. Only the spinner animates: its ticks store a phase and ask for a
 * repaint.
 */
#include "fix/cleanup/CleanupControls.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace vellicor {

// ---- TextButton ----

TextButton::TextButton(const QString& text, const QFont& font, std::optional<QColor> color,
                       QWidget* parent)
    : QAbstractButton(parent), font_(font), color_(color) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Rounded up because a hint is in whole pixels: a text 41.2 wide asks for 42, where cutting to 41
// could clip its last letter.
QSize TextButton::sizeHint() const {
    return QSize(int(std::ceil(textWidth(font_, text()))), int(std::ceil(lineHeight(font_))));
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    QColor color = color_.value_or(palette().color(QPalette::Link));
    if (!isEnabled()) color = withOpacity(color, 0.5);
    if (isDown()) color = withOpacity(color, 0.7);
    p.setPen(color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

// ---- SymbolButton ----

SymbolButton::SymbolButton(const QString& symbol, double pointSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), pointSize_(pointSize) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolButton::sizeHint() const {
    // The 4 is added after rounding up, so a symbol side of 15.2 gives a button of 20 by 20, with
    // a click area a little larger than the symbol.
    const int side = int(std::ceil(symbolSide(pointSize_))) + 4;
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = isDown() ? primaryColor(palette()) : secondaryColor(palette());
    paintSymbol(p, symbol_, rect(), symbolSide(pointSize_), color);
}

// ---- MiddleElidedLabel ----

MiddleElidedLabel::MiddleElidedLabel(const QFont& font, QWidget* parent)
    : QWidget(parent), font_(font) {
    // Ignored lets the layout choose the width whatever the hint says, so a long text is shortened
    // instead of widening its parent.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void MiddleElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

// Worked out from the current width on each call, so a resize leaves no stale shortened copy
// behind.
QString MiddleElidedLabel::shownText() const {
    return QFontMetricsF(font_).elidedText(text_, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const {
    return QSize(int(std::ceil(textWidth(font_, text_))), int(std::ceil(lineHeight(font_))));
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    return QSize(0, int(std::ceil(lineHeight(font_))));
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(secondaryColor(palette()));
    // Drawn as plain text: paths and names from outside show exactly as they are.
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// ---- Spinner ----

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
    // Started after the handler is connected. It runs from construction on; while the widget is
    // hidden, update() does nothing and only the phase moves.
    turn_->start();
}

QSize Spinner::sizeHint() const {
    const int side = int(std::ceil(side_));
    return {side, side};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Shrinks to the shorter edge if the widget is smaller than asked, then centres: side 16 in a
    // widget of 40 by 16 puts the square at x 12, y 0.
    const double side = std::min<double>(side_, std::min(width(), height()));
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paintSpinner(p, square, secondaryColor(palette()), phase_);
}

// ---- SymbolMark ----

SymbolMark::SymbolMark(const QString& symbol, double pointSize, std::optional<QColor> color,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), pointSize_(pointSize), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolMark::sizeHint() const {
    const int side = int(std::ceil(symbolSide(pointSize_)));
    return {side, side};
}

void SymbolMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSymbol(p, symbol_, rect(), symbolSide(pointSize_),
                color_.value_or(secondaryColor(palette())));
}

} // namespace vellicor
