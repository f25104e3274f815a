/*
 * Paints a single-line caption in upper case, followed by an optional count in a small capsule.
 * The size hint and the painting measure with the same fonts, spacing and padding, so at its
 * hinted size the caption shows in full; change one and the other must follow. The setters store
 * the new value, then ask for both a new layout and a repaint, since a changed text or count also
 * changes the width.
 */
#include "ui/kit/CapsLabel.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

constexpr double spacing = 6;
constexpr double countPadX = 5, countPadY = 1;

QFont captionFont() {
    QFont font = kitFont(10.5, QFont::DemiBold, FontDesign::rounded);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return font;
}

QFont countFont() {
    return kitFont(10, QFont::DemiBold, FontDesign::rounded);
}

QString countText(long long count) {
    // The default locale groups the digits, so 1234 reads "1,234" in an English one.
    return QLocale().toString(count);
}

} // namespace

CapsLabel::CapsLabel(const QString& text, std::optional<long long> count, QWidget* parent)
    : QWidget(parent), text_(text), count_(count) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
}

void CapsLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void CapsLabel::setCount(std::optional<long long> count) {
    count_ = count;
    updateGeometry();
    update();
}

QString CapsLabel::shownText() const {
    return text_.toUpper();
}

QSize CapsLabel::sizeHint() const {
    double w = textWidth(captionFont(), shownText());
    double h = lineHeight(captionFont());
    if (count_) {
        w += spacing + textWidth(countFont(), countText(*count_)) + 2 * countPadX;
        // The capsule's padding can make it taller than the caption, so the taller of the two sets
        // the height.
        h = std::max(h, lineHeight(countFont()) + 2 * countPadY);
    }
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QSize CapsLabel::minimumSizeHint() const {
    // A zero width lets a layout squeeze the label below its hint; the painting then elides the
    // caption. The height never gives way.
    return {0, sizeHint().height()};
}

void CapsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = secondaryColor(palette());
    const QFont caption = captionFont();
    QFontMetricsF cm(caption);
    double countWidth = 0;
    QString count;
    if (count_) {
        count = countText(*count_);
        countWidth = textWidth(countFont(), count) + 2 * countPadX;
    }
    // The count takes its room first and the caption gets the rest: in a width of 100 with a
    // capsule of 20, 100 - (20 + 6) = 74. Clamping at 0 keeps a label narrower than its capsule
    // from asking for a negative width.
    const double captionRoom = std::max(0.0, width() - (count_ ? countWidth + spacing : 0));
    const QString shown = cm.elidedText(shownText(), Qt::ElideRight, captionRoom);
    // Measured after eliding, so the capsule follows the text actually drawn and not the label's
    // right edge.
    const double captionWidth = cm.horizontalAdvance(shown);
    painter.setFont(caption);
    painter.setPen(secondary);
    // Text is drawn from its baseline: the line is centred, then moved down by its ascent.
    painter.drawText(QPointF(0, (height() - (cm.ascent() + cm.descent())) / 2 + cm.ascent()),
                     shown);
    if (count_) {
        const QFont font = countFont();
        QFontMetricsF m(font);
        const double h = lineHeight(font) + 2 * countPadY;
        const QRectF pill(captionWidth + spacing, (height() - h) / 2, countWidth, h);
        painter.fillPath(capsule(pill), withOpacity(primaryColor(palette()), 0.08));
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(
            QPointF(pill.left() + countPadX, pill.top() + countPadY +
                                                 (lineHeight(font) - m.ascent() - m.descent()) / 2 +
                                                 m.ascent()),
            count);
    }
}

} // namespace vellicor
