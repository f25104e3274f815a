/*
 * Draws one line of text in the secondary colour and keeps the full string, working out the cut in
 * the middle afresh at each paint from the current width. A resize therefore needs no stored state
 * to be refreshed.
 */
#include "ui/kit/MiddleElidedLabel.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vellicor {

MiddleElidedLabel::MiddleElidedLabel(const QFont& font, QWidget* parent)
    : QWidget(parent), font_(font) {
    // Ignored lets a layout give the label any width, below its hint too, so a long path cannot
    // widen the window; the height stays at one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
}

void MiddleElidedLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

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

} // namespace vellicor
