/*
 * Paints plain text on one or more lines, with shrinking, eliding and whole-text selection.
 * Setters store a value and ask for a repaint, and for a new size where the value affects it. No
 * layout is cached: painting first derives the font from the current width, then breaks the text
 * with that font. Height for a given width goes through the same line breaking, so measured and
 * painted line counts agree. Selection is one flag, set by a press or the context menu and cleared
 * by new text, loss of focus or turning selection off.
 */
#include "ui/kit/KitLabel.h"

#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace vellicor {

namespace {

struct Line {
    QString text;
    // The advance of `text` as shown, after any cut; right and centre alignment and the selection
    // band depend on it.
    double width;
};

// The text broken into at most `maxLines` lines of `width`; the last one cut with "…" when
// the text goes on.
std::vector<Line> layoutLines(const QString& text, const QFont& font, double width, int maxLines) {
    QFontMetricsF metrics(font);
    std::vector<Line> lines;
    // One line needs no text layout: eliding returns the text unchanged when it fits.
    if (maxLines <= 1) {
        const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
        lines.push_back({shown, metrics.horizontalAdvance(shown)});
        return lines;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text, not just what the layout would put
        // on it, so the cut shows that more follows. With `maxLines` 3, this runs when two lines
        // are already stored.
        if (int(lines.size()) == maxLines - 1) {
            // Collapses line breaks and runs of spaces, since the rest is drawn as a single line.
            const QString rest = text.mid(line.textStart()).simplified();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            lines.push_back({shown, metrics.horizontalAdvance(shown)});
            break;
        }
        // A line keeps the space it was broken at; trimming drops it from the drawn text.
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        lines.push_back({part, line.naturalTextWidth()});
    }
    layout.endLayout();
    // At least one line is returned, so a height computed from the count is never zero.
    if (lines.empty()) lines.push_back({QString(), 0});
    return lines;
}

} // namespace

KitLabel::KitLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
}

KitLabel::KitLabel(const QString& text, const QFont& font, LabelStyle style, QWidget* parent)
    : KitLabel(parent) {
    text_ = text;
    font_ = font;
    style_ = style;
    relayout();
}

void KitLabel::setText(const QString& text) {
    if (text == text_) return;
    const QSize hint = sizeHint();
    text_ = text;
    // The selection covered the old value, so it does not carry over to the new one.
    selected_ = false;
    // A text of the same size (a figure with another digit, mostly) keeps the layout: asking
    // for a new one would lay out the whole page again for nothing.
    if (hasHeightForWidth() || sizeHint() != hint) updateGeometry();
    update();
}

void KitLabel::setLabelFont(const QFont& font) {
    font_ = font;
    relayout();
}

void KitLabel::setStyle(LabelStyle style) {
    style_ = style;
    update();
}

void KitLabel::setColor(std::optional<QColor> color) {
    color_ = color;
    update();
}

QColor labelColor(LabelStyle style, const QPalette& palette) {
    switch (style) {
    case LabelStyle::secondary:
        return secondaryColor(palette);
    case LabelStyle::tertiary:
        return tertiaryColor(palette);
    case LabelStyle::primary:
        break;
    }
    return primaryColor(palette);
}

QColor KitLabel::textColor() const {
    return color_ ? *color_ : labelColor(style_, palette());
}

void KitLabel::setMaximumLines(int lines) {
    // Zero or a negative count becomes 1, which the line breaking and the height calculation rely
    // on.
    maxLines_ = std::max(1, lines);
    // A wrapping label's height depends on its width, so the layout may vary it; a one-line label
    // stays at its hint.
    setSizePolicy(QSizePolicy::Preferred,
                  maxLines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    relayout();
}

void KitLabel::setMinimumScale(double scale) {
    // The lower bound keeps the shrunken point size above zero.
    minimumScale_ = std::clamp(scale, 0.1, 1.0);
    relayout();
}

void KitLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void KitLabel::setSelectable(bool on) {
    selectable_ = on;
    setFocusPolicy(on ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(on ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!on) selected_ = false;
    update();
}

double KitLabel::lineHeight(const QFont& font) const {
    QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent());
}

// Scales by the ratio of available to natural width, but not below `minimumScale_`. A 12 pt text
// 200 wide in a width of 150 gets 0.75, so 9 pt; with a minimum of 0.8 it stops at 9.6 pt, and the
// caller's line breaking cuts what still overflows. Wrapping labels never shrink. The font must be
// sized in points.
QFont KitLabel::fittedFont(double width) const {
    if (maxLines_ > 1 || minimumScale_ >= 1) return font_;
    const double natural = QFontMetricsF(font_).horizontalAdvance(text_);
    if (natural <= width || natural <= 0) return font_;
    const double scale = std::max(minimumScale_, width / natural);
    QFont font = font_;
    font.setPointSizeF(font_.pointSizeF() * scale);
    // Rounding of glyph advances can still leave it a hair too wide; step down until it fits.
    for (int i = 0; i < 8 && QFontMetricsF(font).horizontalAdvance(text_) > width &&
                    font.pointSizeF() > font_.pointSizeF() * minimumScale_;
         ++i)
        font.setPointSizeF(std::max(font_.pointSizeF() * minimumScale_, font.pointSizeF() * 0.99));
    return font;
}

double KitLabel::fittedPointSize() const {
    return fittedFont(width()).pointSizeF();
}

// Measures the full text on one line in the unshrunk font, so the hint doesn't depend on the
// current width.
QSize KitLabel::sizeHint() const {
    QFontMetricsF metrics(font_);
    const double w = std::ceil(metrics.horizontalAdvance(text_));
    return {int(w), int(lineHeight(font_))};
}

QSize KitLabel::minimumSizeHint() const {
    // A label can always be cut down to its ellipsis.
    return {int(std::ceil(QFontMetricsF(font_).horizontalAdvance(QStringLiteral("…")))),
            int(lineHeight(font_))};
}

bool KitLabel::hasHeightForWidth() const {
    return maxLines_ > 1;
}

int KitLabel::heightForWidth(int width) const {
    // Can use `font_` directly, because a label that wraps is always painted at full size.
    const auto lines = layoutLines(text_, font_, width, maxLines_);
    return int(double(lines.size()) * lineHeight(font_));
}

void KitLabel::relayout() {
    updateGeometry();
    update();
}

void KitLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = fittedFont(width());
    const auto lines = layoutLines(text_, font, width(), maxLines_);
    const double height = lineHeight(font);
    const double total = height * double(lines.size());
    // Centred unless aligned to top or bottom: two lines of 15 in a height of 40 start at 5.
    double y = (alignment_ & Qt::AlignTop)      ? 0
               : (alignment_ & Qt::AlignBottom) ? this->height() - total
                                                : (this->height() - total) / 2;
    QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const Line& line : lines) {
        double x = 0;
        if (alignment_ & Qt::AlignRight)
            x = width() - line.width;
        else if (alignment_ & Qt::AlignHCenter)
            x = (width() - line.width) / 2;
        // Painted per line and before the text, so the band lies beneath the glyphs and is only as
        // wide as the line.
        if (selected_) {
            painter.fillRect(QRectF(x, y, line.width, height),
                             withOpacity(palette().color(QPalette::Highlight), 0.35));
        }
        painter.setPen(textColor());
        painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
        y += height;
    }
}

void KitLabel::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the press, which lets it reach the parent widget.
    if (!selectable_) return QWidget::mousePressEvent(event);
    // A press selects the value as a whole: it is one figure or one name.
    selected_ = true;
    update();
}

void KitLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void KitLabel::keyPressEvent(QKeyEvent* event) {
    // Keys arrive only while the label has focus, which a click gives it once it is selectable.
    // Other keys go to the base class so that shortcuts in parents still work.
    if (selectable_ && selected_ && event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KitLabel::contextMenuEvent(QContextMenuEvent* event) {
    if (!selectable_) return QWidget::contextMenuEvent(event);
    // Shows what the menu's action will copy, even when no press came before.
    selected_ = true;
    update();
    QMenu menu(this);
    menu.addAction(QStringLiteral("Copy"), this, [this] { copy(); });
    menu.exec(event->globalPos());
}

void KitLabel::focusOutEvent(QFocusEvent* event) {
    // Opening the context menu takes the focus with the popup reason; keeping the selection then
    // leaves the text highlighted while the menu is up.
    if (selected_ && event->reason() != Qt::PopupFocusReason) {
        selected_ = false;
        update();
    }
    QWidget::focusOutEvent(event);
}

void KitLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}

void KitLabel::copy() const {
    // Copies the whole text, even where the painted one is cut with an ellipsis.
    if (auto* clipboard = QApplication::clipboard()) clipboard->setText(text_);
}

} // namespace vellicor
