#include "ui/tools/history/ContentSwap.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace vellicor {

void swapContent(QVBoxLayout* holder, QWidget* current, QWidget* next) {
    QWidget* owner = holder->parentWidget();
    const int width = owner->width();
    if (QLayout* layout = next->layout()) {
        layout->activate();
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        next->setGeometry(0, 0, width, height);
        layout->activate();
    }
    // Nothing of the swap is drawn until both the new content and the page around it have
    // their places.
    QWidget* window = owner->window();
    const bool updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    if (current) {
        holder->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    holder->addWidget(next);
    next->show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->setUpdatesEnabled(updates);
}

} // namespace vellicor
