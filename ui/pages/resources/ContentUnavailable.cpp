/*
 * Builds a fixed, centred column of icon, title and description once, in the constructor; Qt's
 * parent ownership deletes the children, so only the two labels are kept as members.
 */
#include "ui/pages/resources/ContentUnavailable.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/pages/resources/ResourceStyle.h"

#include <QVBoxLayout>

namespace vellicor {

ContentUnavailable::ContentUnavailable(const QString& symbol, const QString& title,
                                       const QString& description, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 60, 20, 60);
    column->setSpacing(8);
    auto* icon = new SymbolIcon(symbol, 36, this);
    icon->setStyle(LabelStyle::secondary);
    title_ = new KitLabel(title, kitFont(17, QFont::Bold), LabelStyle::primary, this);
    title_->setAlignment(Qt::AlignCenter);
    description_ = new KitLabel(description, bodyFont(), LabelStyle::secondary, this);
    description_->setAlignment(Qt::AlignCenter);
    description_->setMaximumLines(3);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // Adds to the column's spacing of 8, so the gap between icon and title is 8 + 4 = 12, against
    // 8 between title and description.
    column->addSpacing(4);
    column->addWidget(title_);
    column->addWidget(description_);
}

} // namespace vellicor
