/*
 * Builds a card as one vertical column: a header goes in first, during construction, and content
 * added later lands below it. Painting fills just the rounded background, as the labels and badge
 * are child widgets that draw themselves.
 */
#include "ui/kit/Panel.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Shapes.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vellicor {

Panel::Panel(QWidget* parent) : Panel(std::nullopt, std::nullopt, QColor(), std::nullopt, parent) {}

Panel::Panel(std::optional<QString> title, std::optional<QString> symbol, const QColor& color,
             std::optional<QString> subtitle, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without a title the symbol and subtitle are ignored as well, and header_ and subtitle_ stay
    // null.
    if (!title) return;

    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (symbol) row->addWidget(new IconBadge(*symbol, color, 20, header_), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addWidget(new KitLabel(*title, kitFont(13.5, QFont::DemiBold, FontDesign::rounded),
                                   LabelStyle::primary, header_));
    if (subtitle) {
        subtitle_ = new KitLabel(*subtitle, kitFont(11), LabelStyle::secondary, header_);
        titles->addWidget(subtitle_);
    }
    // The stretch of 1 gives the titles all the width the badge leaves.
    row->addLayout(titles, 1);
    column_->addWidget(header_);
}

void Panel::setSubtitle(const QString& subtitle) {
    // A panel built without a subtitle ignores the call, and subtitle() goes on returning an empty
    // string.
    if (subtitle_) subtitle_->setText(subtitle);
}

QString Panel::subtitle() const {
    return subtitle_ ? subtitle_->text() : QString();
}

void Panel::addContent(QWidget* widget, int stretch) {
    // The panel becomes the parent and so deletes the widget along with itself.
    widget->setParent(this);
    column_->addWidget(widget, stretch);
}

void Panel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape comes from the whole rect, not the exposed part, so the corners stay in place
    // during a partial repaint.
    fillRoundedRect(painter, rect(), radius, Palette::cardFill(palette()), event->region());
}

} // namespace vellicor
