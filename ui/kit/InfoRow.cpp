#include "ui/kit/InfoRow.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"

namespace vellicor {

InfoRow::InfoRow(const QString& label, const QString& value, std::optional<QColor> color,
                 QWidget* parent)
    : QWidget(parent) {
    const QFont font = kitFont(12.5);
    label_ = new KitLabel(label, font, LabelStyle::secondary, this);
    value_ = new KitLabel(value, font, LabelStyle::primary, this);
    value_->setColor(color);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setSelectable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize InfoRow::sizeHint() const {
    const QSize l = label_->sizeHint(), v = value_->sizeHint();
    return {l.width() + minimumGap + v.width(), std::max(l.height(), v.height())};
}

QSize InfoRow::minimumSizeHint() const {
    const QSize l = label_->minimumSizeHint(), v = value_->minimumSizeHint();
    return {l.width() + minimumGap + v.width(), std::max(l.height(), v.height())};
}

void InfoRow::resizeEvent(QResizeEvent*) {
    // Label left, value right. When both do not fit, the shorter keeps its whole text as long
    // as it needs no more than half the room, and the longer is cut; otherwise both are cut
    // to half each.
    const int room = std::max(0, width() - minimumGap);
    int lw = label_->sizeHint().width(), vw = value_->sizeHint().width();
    if (lw + vw > room) {
        const int half = room / 2;
        if (lw <= vw) {
            lw = std::min(lw, half);
            vw = room - lw;
        } else {
            vw = std::min(vw, half);
            lw = room - vw;
        }
    }
    label_->setGeometry(0, 0, lw, height());
    value_->setGeometry(width() - vw, 0, vw, height());
}

void InfoRow::setValue(const QString& value) {
    value_->setText(value);
}

void InfoRow::setValueColor(std::optional<QColor> color) {
    value_->setColor(color);
}

} // namespace vellicor
