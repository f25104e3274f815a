/*
 * Places a metric popover beside its tray icon, paints its frame and reports how it closes.
 * Showing it stores the anchor and the pointer position, and each later resize while visible
 * computes the place again from those two. Closing and hiding both lead to one guarded step, so
 * listeners hear of the end a single time.
 */
#include "app/tray/PopoverWindow.h"

#include "app/ColorSchemeFollower.h"
#include "app/tray/MetricPopover.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SystemColors.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace vellicor {

QPoint popoverPosition(const QRect& anchor, const QPoint& pointer, const QSize& size,
                       const QRect& screen) {
    const bool hasAnchor = anchor.isValid() && !anchor.isEmpty();
    const int centreX = hasAnchor ? anchor.center().x() : pointer.x();
    // QRect's bottom() is the last row inside, so the + 1 here and in the checks below gives the
    // first row past the edge.
    const int below = (hasAnchor ? anchor.bottom() + 1 : pointer.y()) + PopoverWindow::gap;
    const int above = (hasAnchor ? anchor.top() : pointer.y()) - PopoverWindow::gap - size.height();
    int x = centreX - size.width() / 2;
    // On a screen of rows 0 to 1079, an icon at 1050 to 1079 and a popup 400 high give below =
    // 1084 and above = 646: 1484 passes 1080, so 646 is taken. If neither side has room, below
    // wins and the clamp pulls it in.
    int y = below + size.height() <= screen.bottom() + 1 || above < screen.top() ? below : above;
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // forbids; a popup larger than the screen starts at its left or top edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

PopoverWindow::PopoverWindow(MetricPopover* content, ColorSchemeFollower* scheme)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("popover"));
    // Named for its metric, so the window can be told apart from outside.
    setWindowTitle(content->windowTitle());
    setAccessibleRole(this, QAccessible::Window);
    setAccessibleName(content->windowTitle());
    if (scheme) scheme->follow(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // the outline
    // The window takes its size from the content, so a popover that grows or shrinks resizes it
    // and reaches resizeEvent.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content_->setParent(this);
    layout->addWidget(content_);
}

void PopoverWindow::showAt(const QRect& anchor) {
    anchor_ = anchor;
    // Kept so that later placements don't chase the moving pointer.
    pointer_ = QCursor::pos();
    // Must come before place(), which reads size().
    adjustSize();
    place();
    show();
    raise();
    activateWindow();
}

void PopoverWindow::place() {
    const QPoint probe = anchor_.isValid() ? anchor_.center() : pointer_;
    QScreen* screen = QGuiApplication::screenAt(probe);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    move(popoverPosition(anchor_, pointer_, size(), area));
}

void PopoverWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::windowBackground(palette()));
    painter.setPen(withOpacity(primaryColor(palette()), 0.18));
    // Half a pixel inwards puts the one-pixel pen on pixel centres, within the layout's margin.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void PopoverWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A popup above its icon keeps its foot where it was as it grows.
    if (isVisible()) place();
}

void PopoverWindow::mousePressEvent(QMouseEvent* event) {
    // A popup also receives presses outside itself; the signal has to go out before the base class
    // closes it.
    if (!rect().contains(event->position().toPoint()))
        emit closedByOutsidePress(this, event->globalPosition().toPoint());
    QWidget::mousePressEvent(event); // closes the popup on a press outside it
}

void PopoverWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    finish();
}

void PopoverWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    finish();
}

void PopoverWindow::finish() {
    // A close sends the close event and then a hide event, so this is reached twice.
    if (finished_) return;
    finished_ = true;
    emit closed(this);
}

} // namespace vellicor
