/*
 * Paints equal-width segments on a rounded track and turns clicks and the Left and Right keys into
 * a choice. Painting, hit testing and the focus ring share segmentRect, so a click finds what is
 * drawn there. The chosen, hovered and pressed segments are optional indices into the list, so
 * setSegments has to clear them when the list changes under them. Mouse and keys both call
 * setCurrent before emitting activated, so a slot already sees the new choice.
 */
#include "ui/kit/SegmentedPicker.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SystemColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr double inset = 2;
constexpr double radius = 7;
constexpr double textPad = 12;

QFont segmentFont(bool chosen) {
    return kitFont(12, chosen ? QFont::DemiBold : QFont::Normal);
}

} // namespace

SegmentedPicker::SegmentedPicker(QStringList segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // `height` is the class's constant, which hides QWidget::height(); segmentRect counts on the
    // widget being this tall.
    setFixedHeight(int(height));
    // Reached with Tab for the arrow keys; a click chooses without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, moves arrive only while a button is held and hovering would show nothing.
    setMouseTracking(true);
}

void SegmentedPicker::setSegments(QStringList segments) {
    if (segments == segments_) return;
    segments_ = std::move(segments);
    // The choice is kept by index, not by title: with index 2 chosen, a new list of two leaves
    // none chosen.
    if (current_ && *current_ >= segments_.size()) current_.reset();
    hovered_.reset();
    pressed_.reset();
    updateGeometry();
    update();
}

void SegmentedPicker::setCurrent(std::optional<int> index) {
    if (index && (*index < 0 || *index >= segments_.size())) index.reset();
    if (index == current_) return;
    current_ = index;
    update();
}

// At 304 points wide, three segments get (304 - 4) / 3 = 100 each and segment 1 starts at x = 102.
// Counting at least one segment avoids dividing by zero.
QRectF SegmentedPicker::segmentRect(int index) const {
    const double n = double(std::max<qsizetype>(segments_.size(), 1));
    const double w = (width() - 2 * inset) / n;
    return QRectF(inset + index * w, inset, w, height - 2 * inset);
}

// Measured in the chosen segment's heavier font, so a new choice does not change the hint. With a
// widest title of 40, three segments ask for 4 + 3 * 64 = 196.
QSize SegmentedPicker::sizeHint() const {
    double widest = 0;
    for (const QString& s : segments_)
        widest = std::max(widest, textWidth(segmentFont(true), s));
    const double w = 2 * inset + double(segments_.size()) * (widest + 2 * textPad);
    return {int(std::ceil(w)), int(height)};
}

QSize SegmentedPicker::minimumSizeHint() const {
    return {int(2 * inset + double(segments_.size()) * 24), int(height)};
}

// The margin above and below a segment counts as part of it; the margin at either end gives -1. On
// a shared edge the lower index wins.
int SegmentedPicker::segmentAt(QPointF point) const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).adjusted(0, -inset, 0, inset).contains(point)) return i;
    return -1;
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool dark = appearanceOf(pal) == Appearance::dark;
    const QColor primary = primaryColor(pal);
    p.fillPath(continuousRoundedRect(QRectF(rect()), radius), withOpacity(primary, 0.07));

    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool chosen = current_ == i;
        if (chosen) {
            const QRectF card = r.adjusted(0.5, 0, -0.5, 0);
            p.fillPath(continuousRoundedRect(card.translated(0, 0.5), radius - inset),
                       QColor(0, 0, 0, dark ? 60 : 28));
            p.fillPath(continuousRoundedRect(card, radius - inset),
                       dark ? QColor::fromRgbF(0.42f, 0.42f, 0.44f) : QColor(Qt::white));
        } else if (pressed_ == i || hovered_ == i) {
            p.fillPath(continuousRoundedRect(r, radius - inset),
                       withOpacity(primary, pressed_ == i ? 0.10 : 0.05));
        }
        // A hairline between two segments that are not chosen.
        if (i > 0 && !chosen && current_ != i - 1) {
            p.setPen(QPen(withOpacity(primary, 0.15), 1));
            p.drawLine(QPointF(r.left(), r.top() + 5), QPointF(r.left(), r.bottom() - 5));
        }
        p.setFont(segmentFont(chosen));
        p.setPen(isEnabled() ? primary : secondaryColor(pal));
        const QString shown = QFontMetricsF(segmentFont(chosen))
                                  .elidedText(segments_[i], Qt::ElideRight, r.width() - 8);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (hasFocus() && current_) {
        p.setPen(QPen(withOpacity(pal.color(QPalette::Highlight), 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(
            continuousRoundedRect(segmentRect(*current_).adjusted(1, 1, -1, -1), radius - 3));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int at = segmentAt(event->position());
    if (at >= 0) pressed_ = at;
    update();
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the pressed segment chooses it; dragging off cancels.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const int at = segmentAt(event->position());
    const int was = *pressed_;
    pressed_.reset();
    update();
    if (at == was) {
        setCurrent(at);
        emit activated(at);
    }
}

void SegmentedPicker::mouseMoveEvent(QMouseEvent* event) {
    const int at = segmentAt(event->position());
    const std::optional<int> hovered = at >= 0 ? std::optional(at) : std::nullopt;
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void SegmentedPicker::leaveEvent(QEvent*) {
    hovered_.reset();
    update();
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    // An empty list must stop here: the clamp below would get an upper bound of -1.
    if (segments_.isEmpty() || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int step = event->key() == Qt::Key_Left ? -1 : 1;
    // With nothing chosen, Right starts before the first segment and Left after the last: of three
    // they reach 0 and 2. At an end the clamp gives the current index, so nothing is reported.
    const int from = current_.value_or(step > 0 ? -1 : int(segments_.size()));
    const int to = std::clamp(from + step, 0, int(segments_.size()) - 1);
    if (current_ == to) return;
    setCurrent(to);
    emit activated(to);
}

} // namespace vellicor
