/*
 * Configures scroll areas so that a page scrolls vertically and lets the background behind it show
 * through, optionally with a column layout to fill.
 */
#include "ui/kit/ScrollingPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace vellicor {

void makePageScroller(QScrollArea& area) {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Makes the content follow the viewport's width, which matters as there is no horizontal bar.
    area.setWidgetResizable(true);
    area.setBackgroundRole(QPalette::NoRole);
    area.viewport()->setAutoFillBackground(false);
}

QVBoxLayout* makeScrollingPage(QScrollArea& page, int margin, int spacing) {
    makePageScroller(page);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    // The layout has to be on the content before this call, or the content may not show; the area
    // then owns it.
    page.setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
    return column;
}

} // namespace vellicor
