/*
 * Derives the kit's colours from a widget's palette and builds the light and dark palettes
 * themselves. Whether a palette is dark is worked out from its window and text colours, and that
 * answer picks the label opacities here; systemColor takes the appearance from its caller. The
 * label styles are the text colour with its opacity scaled down, so they follow whatever palette
 * they are given. readableOn is separate: it shifts a colour's lightness step by step, measuring
 * each step with contrastRatio.
 */
#include "ui/kit/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

} // namespace

// Lightness leaves opacity out, so the faded text of a disabled widget gives the same answer as
// full text. Equal lightness counts as light.
Appearance appearanceOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
                   palette.color(QPalette::WindowText).lightnessF()
               ? Appearance::dark
               : Appearance::light;
}

QColor systemColor(SystemColor color, Appearance appearance) {
    // The familiar desktop system hues, each with a slightly brighter value for dark windows.
    struct Pair {
        QColor light, dark;
    };
    // Indexed by the value of SystemColor, so the rows must stay in the order of its enumerators,
    // and a new colour needs its row at the same place.
    static const Pair table[] = {
        {rgb(1.000, 0.231, 0.188), rgb(1.000, 0.271, 0.227)}, // red
        {rgb(1.000, 0.584, 0.000), rgb(1.000, 0.624, 0.039)}, // orange
        {rgb(1.000, 0.800, 0.000), rgb(1.000, 0.839, 0.039)}, // yellow
        {rgb(0.204, 0.780, 0.349), rgb(0.188, 0.820, 0.345)}, // green
        {rgb(0.000, 0.780, 0.745), rgb(0.388, 0.902, 0.886)}, // mint
        {rgb(0.188, 0.690, 0.780), rgb(0.251, 0.784, 0.878)}, // teal
        {rgb(0.196, 0.678, 0.902), rgb(0.392, 0.824, 1.000)}, // cyan
        {rgb(0.000, 0.478, 1.000), rgb(0.039, 0.518, 1.000)}, // blue
        {rgb(0.345, 0.337, 0.839), rgb(0.369, 0.361, 0.902)}, // indigo
        {rgb(0.686, 0.322, 0.871), rgb(0.749, 0.353, 0.949)}, // purple
        {rgb(1.000, 0.176, 0.333), rgb(1.000, 0.216, 0.373)}, // pink
        {rgb(0.635, 0.518, 0.369), rgb(0.675, 0.557, 0.408)}, // brown
        {rgb(0.557, 0.557, 0.576), rgb(0.557, 0.557, 0.576)}, // gray
    };
    const Pair& pair = table[static_cast<int>(color)];
    return appearance == Appearance::dark ? pair.dark : pair.light;
}

QColor primaryColor(const QPalette& palette) {
    return palette.color(QPalette::WindowText);
}

// The lightest opacities at which the label colours keep their contrast on every surface a
// window shows (the window, the area behind pages, cards on both): secondary text at 4.5:1,
// tertiary captions and hints at 3:1.
QColor secondaryColor(const QPalette& palette) {
    return withOpacity(primaryColor(palette),
                       appearanceOf(palette) == Appearance::dark ? 0.6 : 0.58);
}

QColor tertiaryColor(const QPalette& palette) {
    return withOpacity(primaryColor(palette),
                       appearanceOf(palette) == Appearance::dark ? 0.42 : 0.45);
}

// The lighter colour always goes on top, so the order of the arguments doesn't matter: black and
// white give (1 + 0.05) / (0 + 0.05) = 21 either way. Opacity is not looked at, so a translucent
// colour is measured as if it were opaque.
double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Undoes the sRGB curve, since the luminance weights apply to linear light: a channel
            // of 0.5 counts as about 0.214.
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& color, const QColor& ground, double ratio) {
    // A ground is light when black stands out on it more than white does. Middle grey at 0.5 has
    // about 5.3 against black and 4.0 against white, so it counts as light and the colour is
    // darkened.
    const bool lightGround = contrastRatio(ground, Qt::black) > contrastRatio(ground, Qt::white);
    QColor c = color.toHsl();
    // Fifty steps of 0.02 span the whole lightness range, so the loop ends near black or white at
    // the latest, even for a ratio that can't be reached. A colour that already has the ratio
    // takes no step.
    for (int i = 0; i < 50 && contrastRatio(c, ground) < ratio; ++i) {
        const float l = c.lightnessF() + (lightGround ? -0.02f : 0.02f);
        // Clamped because setHslF rejects values outside 0 to 1. Hue, saturation and opacity are
        // carried over, so only the lightness moves.
        c.setHslF(c.hslHueF(), c.hslSaturationF(), std::clamp(l, 0.0f, 1.0f), c.alphaF());
    }
    return c.toRgb();
}

// Multiplies rather than replaces, so fades add up: a colour at 0.5 with an opacity of 0.6 ends at
// 0.3.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPalette appearancePalette(Appearance appearance) {
    const bool dark = appearance == Appearance::dark;
    const QColor window = dark ? rgb(0.196, 0.196, 0.196) : rgb(0.925, 0.925, 0.925);
    const QColor text = dark ? rgb(1, 1, 1) : rgb(0, 0, 0);
    const QColor base = dark ? rgb(0.118, 0.118, 0.118) : rgb(1, 1, 1);
    const QColor button = dark ? rgb(0.29, 0.29, 0.29) : rgb(0.98, 0.98, 0.98);
    // This constructor derives a full palette from one colour. The calls below replace the roles
    // the app cares about; the rest, such as Mid and Dark of the disabled group, keep the derived
    // values.
    QPalette p(window);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase,
                   dark ? rgb(0.16, 0.16, 0.16) : rgb(0.96, 0.96, 0.96));
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, withOpacity(text, 0.26));
        p.setColor(group, QPalette::Highlight, systemColor(SystemColor::blue, appearance));
        p.setColor(group, QPalette::HighlightedText, rgb(1, 1, 1));
        p.setColor(group, QPalette::Link, systemColor(SystemColor::blue, appearance));
        p.setColor(group, QPalette::BrightText, rgb(1, 1, 1));
        p.setColor(group, QPalette::Light, dark ? rgb(0.35, 0.35, 0.35) : rgb(1, 1, 1));
        p.setColor(group, QPalette::Midlight, dark ? rgb(0.3, 0.3, 0.3) : rgb(0.9, 0.9, 0.9));
        p.setColor(group, QPalette::Mid, dark ? rgb(0.25, 0.25, 0.25) : rgb(0.75, 0.75, 0.75));
        p.setColor(group, QPalette::Dark, dark ? rgb(0.1, 0.1, 0.1) : rgb(0.6, 0.6, 0.6));
        p.setColor(group, QPalette::Shadow, rgb(0, 0, 0));
    }
    // A disabled widget's palette reads from this group, so primaryColor gives its text at 0.25,
    // and secondaryColor in a dark window at 0.6 of that, 0.15. The surfaces below stay as in the
    // active group, so only the text fades.
    p.setColor(QPalette::Disabled, QPalette::WindowText, withOpacity(text, 0.25));
    p.setColor(QPalette::Disabled, QPalette::Text, withOpacity(text, 0.25));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, withOpacity(text, 0.25));
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    return p;
}

} // namespace vellicor
