/*
 * Draws a list of paths in one widget and lets the user select a run of lines and copy it. Rows
 * have no objects of their own: painting, sizing and hit testing all derive a line's place from
 * the row height plus the gap, so they must use the same step. Mouse, keyboard and menu input only
 * move two indices, the anchor and the current line, and ask for a repaint. Painting and copying
 * then read the ordered range from them, the first with shortened text, the second with the full
 * paths.
 */
#include "ui/tools/inspector/OpenFilesList.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

QFont listFont() {
    return kitFont(OpenFilesList::fontSize, QFont::Normal, FontDesign::monospaced);
}

} // namespace

OpenFilesList::OpenFilesList(QStringList paths, QWidget* parent)
    : QWidget(parent), paths_(std::move(paths)) {
    // The height is fixed to the size hint, which is the exact height of all lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without focus on click, the copy and select-all keys would not reach keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
}

double OpenFilesList::rowHeight() const {
    return lineHeight(listFont());
}

QSize OpenFilesList::sizeHint() const {
    const auto n = double(paths_.size());
    // Gaps lie only between rows: three rows 14 high with a gap of 2 need 3 * 14 + 2 * 2 = 46.
    const double height = n > 0 ? n * rowHeight() + (n - 1) * lineGap : 0;
    return {200, int(std::ceil(height))};
}

QSize OpenFilesList::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

QString OpenFilesList::shownText(int index) const {
    if (index < 0 || index >= paths_.size()) return {};
    return QFontMetricsF(listFont()).elidedText(paths_[index], Qt::ElideMiddle, width());
}

// The anchor may lie below the current line after an upward drag, so the ends are sorted here;
// {-1, -1} means no selection.
std::pair<int, int> OpenFilesList::selection() const {
    if (!anchor_ || !current_) return {-1, -1};
    return {std::min(*anchor_, *current_), std::max(*anchor_, *current_)};
}

QString OpenFilesList::selectedText() const {
    const auto [first, last] = selection();
    if (first < 0) return {};
    return paths_.mid(first, last - first + 1).join(QLatin1Char('\n'));
}

void OpenFilesList::selectLines(int first, int last) {
    // An empty list must leave here, since the upper bound of the clamps would be -1, below the
    // lower one.
    if (paths_.isEmpty()) return;
    anchor_ = std::clamp(first, 0, int(paths_.size()) - 1);
    current_ = std::clamp(last, 0, int(paths_.size()) - 1);
    update();
}

// The gap under a row counts as part of that row, and positions outside the list go to the nearest
// end. An empty list yields 0, which is no valid index.
int OpenFilesList::lineAt(double y) const {
    const int line = int(std::floor(y / (rowHeight() + lineGap)));
    return std::clamp(line, 0, std::max(0, int(paths_.size()) - 1));
}

void OpenFilesList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = listFont();
    p.setFont(font);
    const double step = rowHeight() + lineGap;
    const auto [first, last] = selection();
    const QColor highlight = palette().color(QPalette::Highlight);
    // Only the lines in the exposed area: the list can be far taller than the window.
    const int from = std::max(0, int(std::floor(event->rect().top() / step)));
    const int to = std::min(int(paths_.size()) - 1, int(std::ceil(event->rect().bottom() / step)));
    for (int i = from; i <= to; ++i) {
        const QRectF line(0, i * step, width(), rowHeight());
        const bool selected = first >= 0 && i >= first && i <= last;
        if (selected) p.fillRect(line, withOpacity(highlight, hasFocus() ? 0.35 : 0.2));
        p.setPen(primaryColor(palette()));
        // Drawn as plain text: file names from another process show exactly as they are.
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText(i));
    }
}

void OpenFilesList::mousePressEvent(QMouseEvent* event) {
    if (paths_.isEmpty()) return;
    const int line = lineAt(event->position().y());
    // A right click inside the selection keeps it for the context menu's Copy.
    const auto [first, last] = selection();
    if (event->button() == Qt::RightButton && first >= 0 && line >= first && line <= last) return;
    // Shift keeps the anchor: with it on 2, a Shift click on 5 selects 2 to 5, and a further one
    // on 0 selects 0 to 2.
    if (!(event->modifiers() & Qt::ShiftModifier) || !anchor_) anchor_ = line;
    current_ = line;
    update();
}

void OpenFilesList::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !anchor_) return;
    current_ = lineAt(event->position().y());
    update();
}

void OpenFilesList::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectLines(0, int(paths_.size()) - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OpenFilesList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("Copy"));
    copyAction->setEnabled(selection().first >= 0);
    QAction* all = menu.addAction(tr("Select All"));
    // A menu closed without a choice returns null, which matches neither action below.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copyAction) copy();
    if (chosen == all) selectLines(0, int(paths_.size()) - 1);
}

void OpenFilesList::copy() const {
    const QString text = selectedText();
    // With nothing selected, the clipboard keeps its content.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

} // namespace vellicor
