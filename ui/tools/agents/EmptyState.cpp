/*
 * Stacks a symbol, a title and a description in one centred column, with texts that are given once
 * at construction and can be reached later through the two label accessors.
 */
#include "ui/tools/agents/EmptyState.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolIcon.h"

#include <QVBoxLayout>

namespace vellicor {

EmptyState::EmptyState(const QString& title, const QString& symbol, const QString& description,
                       QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 24);
    column->setSpacing(8);
    column->addWidget(new SymbolIcon(symbol, 30, LabelStyle::secondary, this), 0, Qt::AlignHCenter);
    title_ = new KitLabel(title, kitFont(17, QFont::Bold), LabelStyle::primary, this);
    title_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(title_);
    description_ = new KitLabel(description, kitFont(13), LabelStyle::secondary, this);
    // Allows the explanation up to four lines, where the page is too narrow for it to fit on one.
    description_->setMaximumLines(4);
    description_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(description_);
}

} // namespace vellicor
