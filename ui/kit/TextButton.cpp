/*
 * Draws its text as a frameless button exactly as large as the text. The size hint and the
 * painting use the stored font rather than the widget's own, so the two agree.
 */
#include "ui/kit/TextButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/SystemColors.h"

#include <QPainter>
#include <cmath>

namespace vellicor {

TextButton::TextButton(const QString& text, const QFont& font, std::optional<QColor> color,
                       QWidget* parent)
    : QAbstractButton(parent), font_(font), color_(color) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const {
    return QSize(int(std::ceil(textWidth(font_, text()))), int(std::ceil(lineHeight(font_))));
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    QColor color = color_.value_or(palette().color(QPalette::Link));
    // The factors multiply the colour's own opacity: one at 0.8 is painted at 0.4 when disabled
    // and at 0.56 while pressed.
    if (!isEnabled()) color = withOpacity(color, 0.5);
    if (isDown()) color = withOpacity(color, 0.7);
    p.setPen(color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace vellicor
