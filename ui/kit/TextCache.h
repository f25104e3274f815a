#pragma once

// The short texts that live figures and badges draw again and again (a percentage, a rate, one
// digit of a rolling figure), measured and laid out once per font and string instead of in
// every frame: their advance and their shaped glyphs. A figure that changes with every sample
// draws the same few strings over and over, so a small cache serves nearly every frame.
//
// Main thread only. It forgets everything once it holds `capacity` strings, which takes many
// samples of ever new figures; a string is laid out again when it is next drawn.

#include <QFont>
#include <QStaticText>
#include <QString>

namespace vellicor {

class TextCache {
public:
    // The advance of `text` in `font`, as QFontMetricsF gives it.
    static double width(const QFont& font, const QString& text);
    // `text` laid out in `font`, plain text on one line. Draw it with that font set on the
    // painter; its position is the top left of the line, the baseline lying the font's ascent
    // below.
    static QStaticText staticText(const QFont& font, const QString& text);
    // How many strings it holds now.
    static int size();

    static constexpr int capacity = 1024;
};

} // namespace vellicor
