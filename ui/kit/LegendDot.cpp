/*
 * Paints a coloured dot followed by a label and an optional value, all on one centre line. The
 * size hint and the painting add up the same dot, gap and text widths, so a change to the spacing
 * or the font has to reach both.
 */
#include "ui/kit/LegendDot.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/SystemColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

constexpr double dot = 8, spacing = 6;

QFont legendFont() {
    return kitFont(12);
}

} // namespace

LegendDot::LegendDot(const QColor& color, const QString& label, std::optional<QString> value,
                     QWidget* parent)
    : QWidget(parent), color_(color), label_(label), value_(std::move(value)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
}

QString LegendDot::text() const {
    return value_ ? label_ + QLatin1Char(' ') + *value_ : label_;
}

void LegendDot::setValue(std::optional<QString> value) {
    value_ = std::move(value);
    // The size policy is fixed to the hint, and the hint includes the value's width, so the layout
    // must ask again.
    updateGeometry();
    update();
}

QSize LegendDot::sizeHint() const {
    const QFont font = legendFont();
    double w = dot + spacing + textWidth(font, label_);
    // With a label 30 wide and a value 20 wide, the sum is 8 + 6 + 30 + 6 + 20 = 70.
    if (value_) w += spacing + textWidth(font, *value_);
    return {int(std::ceil(w)), int(std::max(dot, lineHeight(font)))};
}

void LegendDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = legendFont();
    QFontMetricsF m(font);
    const double mid = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(0, mid - dot / 2, dot, dot));
    // Centres the text's ascent and descent on `mid`: with 11 and 3 in a height of 14, the
    // baseline is 7 - 7 + 11 = 11.
    const double baseline = mid - (m.ascent() + m.descent()) / 2 + m.ascent();
    double x = dot + spacing;
    painter.setFont(font);
    painter.setPen(secondaryColor(palette()));
    painter.drawText(QPointF(x, baseline), label_);
    if (value_) {
        x += m.horizontalAdvance(label_) + spacing;
        painter.setPen(primaryColor(palette()));
        painter.drawText(QPointF(x, baseline), *value_);
    }
}

} // namespace vellicor
