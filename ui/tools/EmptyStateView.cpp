/*
 * Stacks a symbol, a title and an optional description in one centred column, all built once in
 * the constructor.
 */
#include "ui/tools/EmptyStateView.h"

#include "fix/cleanup/CleanupControls.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"

#include <QVBoxLayout>

namespace vellicor {

EmptyStateView::EmptyStateView(const QString& symbol, const QString& title,
                               std::optional<QString> description, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* mark = new SymbolMark(symbol, symbolSize, std::nullopt, this);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    // Comes on top of the column's own spacing, setting the symbol a little further from the
    // title.
    column->addSpacing(4);
    title_ = new KitLabel(title, kitFont(17, QFont::Bold), LabelStyle::primary, this);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    // Without a description no label is made and descriptionView() stays null, so callers must
    // check it.
    if (description) {
        description_ = new KitLabel(*description, kitFont(12.5), LabelStyle::secondary, this);
        description_->setMaximumLines(4);
        description_->setAlignment(Qt::AlignCenter);
        description_->setMaximumWidth(420);
        column->addWidget(description_, 0, Qt::AlignHCenter);
    }
}

} // namespace vellicor
