#include "ui/pages/DetailPage.h"

#include "app/AppState.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/ScrollingPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellicor {

DetailPage::DetailPage(AppState& app, QWidget* content, QWidget* parent) : QScrollArea(parent) {
    auto* layout = makeScrollingPage(*this, margin, spacing);
    QWidget* column = layout->parentWidget();
    const SidebarItem item = app.sidebar();
    header_ = new PageHeader(title(item), subtitle(item), symbol(item), tint(item), column);
    layout->addWidget(header_);
    // The content stretches to the column's width; a spacer that wants nothing takes what is
    // left when the content stops short of it, so narrow content stays at the leading edge.
    contentRow_ = new QHBoxLayout;
    contentRow_->setContentsMargins(0, 0, 0, 0);
    contentRow_->setSpacing(0);
    contentRow_->addStretch(0);
    layout->addLayout(contentRow_);
    layout->addStretch(1);

    if (content) setContent(content);
}

void DetailPage::setContent(QWidget* content) {
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content_) contentRow_->insertWidget(0, content_, 1);
}

} // namespace vellicor
