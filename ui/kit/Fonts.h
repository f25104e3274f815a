#pragma once

// The app's two type families: one sans family for all text, whose plain digits are tabular
// so that figures line up, and one monospaced family for the themes that ask for it. Sizes
// are given in points as the designs use them (one point is one logical pixel of a window)
// and kept fractional.

#include <QFont>
#include <QString>

namespace vellicor {

// The rounded design of the designs' titles, captions and pills is drawn in the sans family:
// no rounded face of a free family is installed here.
enum class FontDesign { standard, rounded, monospaced };

QFont kitFont(double size, QFont::Weight weight = QFont::Normal,
              FontDesign design = FontDesign::standard);

// The height of one line of `font` (ascent and descent, rounded up) and the advance of
// `text` in it.
double lineHeight(const QFont& font);
double textWidth(const QFont& font, const QString& text);

QString sansFamily();
QString monoFamily();

// Registers the embedded faces, makes the sans family the application's font and names the
// icon theme that app icons fall back to. Call once, after the application object exists.
void setUpKit();

} // namespace vellicor
