/*
 * Keeps laid-out texts in a hash keyed by the string, all in one font. Measuring and drawing both
 * go through prepared, so a text measured for trailing alignment is already laid out when drawn.
 */
#include "ui/pages/apps/RowTexts.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace vellicor {

RowTexts::RowTexts(const QFont& font)
    : font_(font), metrics_(font), lineHeight_(metrics_.ascent() + metrics_.descent()) {}

// The reference points into the hash, so use it before the next call, which may insert or clear.
// The clear comes before the insert, so the new text survives it.
const QStaticText& RowTexts::prepared(const QString& text) {
    auto found = texts_.constFind(text);
    if (found != texts_.constEnd()) return *found;
    if (texts_.size() >= capacity) texts_.clear();
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font_);
    return *texts_.insert(text, laid);
}

double RowTexts::width(const QString& text) {
    return text.isEmpty() ? 0 : prepared(text).size().width();
}

QString RowTexts::fitted(const QString& text, double room, Qt::TextElideMode mode) {
    if (width(text) <= room) return text;
    return metrics_.elidedText(text, mode, room);
}

void RowTexts::drawAt(QPainter& painter, double x, const QRectF& cell, const QString& text) {
    if (text.isEmpty()) return;
    painter.setFont(font_);
    // drawStaticText takes the top left corner, not the baseline: a centre at 12 and a line height
    // of 16 start the text at 4.
    painter.drawStaticText(QPointF(x, cell.center().y() - lineHeight_ / 2), prepared(text));
}

void RowTexts::draw(QPainter& painter, const QRectF& cell, const QString& text, bool trailing) {
    if (text.isEmpty()) return;
    drawAt(painter, trailing ? cell.right() - width(text) : cell.left(), cell, text);
}

} // namespace vellicor
