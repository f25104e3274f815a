#pragma once

// The desktop's colours in one place: the label styles (primary, secondary, tertiary), the
// named system colours (red, orange, ...) in their light and dark values, and the two
// widget palettes the app draws its windows with. A widget's appearance is read from its
// own palette, so a window whose palette is dark draws every kit component in its dark form.

#include <QColor>
#include <QPalette>

namespace vellicor {

enum class Appearance { light, dark };

// Dark when the palette's window colour is darker than its text colour.
Appearance appearanceOf(const QPalette& palette);

enum class SystemColor {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray
};

QColor systemColor(SystemColor color, Appearance appearance);

// The foreground colour of text and shapes ("primary"), and the dimmer label styles.
QColor primaryColor(const QPalette& palette);
QColor secondaryColor(const QPalette& palette);
QColor tertiaryColor(const QPalette& palette);

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

// The WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// `color` made darker (on a light `ground`) or lighter (on a dark one) until it stands at
// `ratio` or more against `ground`; unchanged if it already does.
QColor readableOn(const QColor& color, const QColor& ground, double ratio = 4.5);

// The widget palette of a light or a dark window.
QPalette appearancePalette(Appearance appearance);

} // namespace vellicor
