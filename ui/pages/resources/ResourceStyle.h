#pragma once

// What the resource pages share in how they write and colour their figures: the fonts of
// their captions and body text, a share of the whole machine as a percentage, and the load
// colours of a share of a whole (a core's load, a volume's used space).

#include "ui/kit/SystemColors.h"

#include <QFont>
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace vellicor {
class BigStat;
class KitLabel;
class UsageBar;
} // namespace vellicor

namespace vellicor {

inline QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// The small secondary lines under figures and at the foot of pages, and plain body text.
QFont captionFont();
QFont bodyFont();

// A fraction of the whole machine as a whole percentage: 0.256 gives "26%".
std::string shareText(double fraction);

// Red above 0.85, orange above 0.6, green otherwise: both limits are strict.
SystemColor loadColor(double share);

// A system colour as `widget` shows it now (its palette says light or dark).
QColor shownColor(const QWidget& widget, SystemColor color);

// The row of big figures at the top of a page: side by side, aligned at their tops.
constexpr int statSpacing = 16;

// Tells `widget` and every widget above it that their sizes may have changed. Qt passes a
// change on by itself only through widgets on screen; a page changed before it is shown (or
// a card changed while hidden) would otherwise come up at its old height.
void relayoutUpwards(QWidget* widget);

// Shows or hides `widget` when that changes anything, and relays out above it.
void showIf(QWidget* widget, bool shown);

// Colours set only when they differ from the last ones set: the kit's components repaint on
// every colour they are given, and a sample that changes nothing must repaint nothing.
void recolor(BigStat* stat, const QColor& color);
void recolor(UsageBar* bar, const QColor& color);
void recolor(KitLabel* label, std::optional<QColor> color); // none: the label's style

} // namespace vellicor
