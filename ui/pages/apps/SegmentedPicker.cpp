/*
 * Draws a row of equal segments and keeps the index of the chosen one. Clicks and arrow keys both
 * end in setCurrent, which checks the range, repaints and emits the signal. segmentRect is the
 * shared geometry: painting and hit testing both use it, so a click lands on the segment seen
 * under the pointer.
 */
#include "ui/pages/apps/SegmentedPicker.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace vellicor {

namespace {

constexpr double inset = 2;
constexpr double titlePadding = 10;

QFont titleFont() {
    return kitFont(12);
}

QFont chosenFont() {
    return kitFont(12, QFont::Medium);
}

} // namespace

SegmentedPicker::SegmentedPicker(QStringList titles, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), titles_(std::move(titles)) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(maximumPickerWidth);
}

// The arrow keys rely on the range check: Left on the first segment asks for -1 and is ignored, so
// the choice stops at the ends and does not wrap. The index is stored before the signal, so a slot
// calling current() gets the new one.
void SegmentedPicker::setCurrent(int index) {
    if (index < 0 || index >= titles_.size() || index == current_) return;
    current_ = index;
    update();
    emit currentChanged(index);
}

// A picker 420 wide with 4 titles has a track of 416 after the inset of 2 on both sides, so
// segments are 104 wide and segment 1 starts at 106. The early return avoids dividing by zero
// titles.
QRectF SegmentedPicker::segmentRect(int index) const {
    if (titles_.isEmpty()) return {};
    const QRectF track = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double width = track.width() / double(titles_.size());
    return {track.left() + width * index, track.top(), width, track.height()};
}

QSize SegmentedPicker::minimumSizeHint() const {
    // Every segment as wide as the widest title needs.
    double widest = 0;
    // Measured in the font of the chosen title, since any segment can become the chosen one. A
    // widest title of 50 among 4 gives (50 + 20) * 4 + 4 = 284.
    for (const QString& title : titles_)
        widest = std::max(widest, textWidth(chosenFont(), title));
    return {int(std::ceil((widest + 2 * titlePadding) * double(titles_.size()) + 2 * inset)),
            pickerHeight};
}

QSize SegmentedPicker::sizeHint() const {
    return {std::max(maximumPickerWidth, minimumSizeHint().width()), pickerHeight};
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = appearanceOf(pal) == Appearance::dark;
    const QColor primary = primaryColor(pal);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), radius), withOpacity(primary, 0.06));

    // Thin dividers between two segments that are not chosen.
    painter.setPen(QPen(withOpacity(primary, 0.12), 1));
    // Divider i lies between segments i - 1 and i. With 4 segments and segment 1 chosen, only the
    // one at i = 3 is drawn.
    for (int i = 1; i < titles_.size(); ++i) {
        if (i == current_ || i - 1 == current_) continue;
        const QRectF r = segmentRect(i);
        painter.drawLine(QPointF(r.left(), r.top() + 4), QPointF(r.left(), r.bottom() - 4));
    }

    // The index starts at 0 even without titles, so the upper bound matters here. The corner
    // radius is less by the inset, 6 - 2 = 4, to run parallel to the track's corners.
    if (current_ >= 0 && current_ < titles_.size()) {
        const QPainterPath chosen = continuousRoundedRect(segmentRect(current_), radius - inset);
        painter.fillPath(chosen, dark ? withOpacity(primary, 0.2) : QColor(Qt::white));
        if (!dark) {
            painter.setPen(QPen(withOpacity(primary, 0.1), 0.5));
            painter.drawPath(chosen);
        }
    }

    for (int i = 0; i < titles_.size(); ++i) {
        painter.setFont(i == current_ ? chosenFont() : titleFont());
        painter.setPen(i == current_ ? primary : secondaryColor(pal));
        painter.drawText(segmentRect(i), Qt::AlignCenter, titles_[i]);
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(pal.color(QPalette::Highlight), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to either side of its path, so moving the path in by 1 keeps the
        // ring inside the widget.
        painter.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    for (int i = 0; i < titles_.size(); ++i)
        if (segmentRect(i).contains(event->position())) setCurrent(i);
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    // The press chose already; the release belongs to it.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(current_ - 1);
        break;
    case Qt::Key_Right:
        setCurrent(current_ + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace vellicor
