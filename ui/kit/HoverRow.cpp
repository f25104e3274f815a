/*
 * Tracks the pointer to draw a faint rounded highlight and to turn a left press and release into
 * one call of the action. Entering and leaving set the hover flag that paintEvent reads; pressing
 * arms the click and releasing settles it.
 */
#include "ui/kit/HoverRow.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace vellicor {

HoverRow::HoverRow(std::function<void()> action, QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), action_(std::move(action)) {
    setAttribute(Qt::WA_Hover);
    row_->setContentsMargins(padX, padY, padX, padY);
}

void HoverRow::setAction(std::function<void()> action) {
    action_ = std::move(action);
}

void HoverRow::paintEvent(QPaintEvent*) {
    if (!hovering_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), radius),
                     withOpacity(primaryColor(palette()), 0.05));
}

void HoverRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void HoverRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

void HoverRow::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class; a left press stays accepted here, so the release comes
    // back to this row.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
}

void HoverRow::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the row before letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && action_) action_();
}

} // namespace vellicor
