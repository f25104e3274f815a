#pragma once

// The short texts of table rows in one font, laid out once and kept: names, pids and figures
// come back sample after sample, and laying a text out (shaping it) costs far more than
// drawing it, so each table keeps the texts it drew and reuses their layout. Texts are drawn
// as plain text on one line, at a point, never as markup. When the store grows past a few
// screens of texts it starts over, so it stays small. Main thread only.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace vellicor {

class RowTexts {
public:
    explicit RowTexts(const QFont& font);

    const QFont& font() const { return font_; }
    const QFontMetricsF& metrics() const { return metrics_; }

    // The width of the text in the font.
    double width(const QString& text);
    // The text cut with "…" (at its end, or `mode`) to fit `room`; itself when it fits.
    QString fitted(const QString& text, double room, Qt::TextElideMode mode = Qt::ElideRight);

    // Draws `text` vertically centred in `cell`, at its leading edge, or at its trailing edge
    // when `trailing`, in the painter's pen. Sets the painter's font.
    void draw(QPainter& painter, const QRectF& cell, const QString& text, bool trailing = false);
    // The same at a given left edge.
    void drawAt(QPainter& painter, double x, const QRectF& cell, const QString& text);

    std::size_t size() const { return std::size_t(texts_.size()); }
    static constexpr qsizetype capacity = 1024;

private:
    const QStaticText& prepared(const QString& text);

    QFont font_;
    QFontMetricsF metrics_;
    double lineHeight_;
    QHash<QString, QStaticText> texts_;
};

} // namespace vellicor
