#include "ui/kit/PageHeader.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

PageHeader::PageHeader(const QString& title, std::optional<QString> subtitle,
                       std::optional<QString> symbol, const QColor& color, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(0, 0, 0, 0);
    constexpr int spacing = 12;
    row_->setSpacing(spacing);
    if (symbol) row_->addWidget(new IconBadge(*symbol, color, 34, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    title_ = new KitLabel(title, kitFont(22, QFont::Bold, FontDesign::rounded), LabelStyle::primary,
                          this);
    titles->addWidget(title_);
    if (subtitle) {
        subtitle_ = new KitLabel(*subtitle, kitFont(12.5), LabelStyle::secondary, this);
        subtitle_->setMaximumLines(2);
        titles->addWidget(subtitle_);
    }
    row_->addLayout(titles, 1);
    // The row's spacing belongs on both sides of the spacer (at least 12 + 8 + 12 before the
    // trailing controls), but a Qt box layout puts it on one side only: the spacer carries
    // the other.
    row_->addSpacerItem(
        new QSpacerItem(8 + spacing, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PageHeader::addTrailing(QWidget* widget) {
    widget->setParent(this);
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

} // namespace vellicor
