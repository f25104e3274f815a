// The themes' text against what it stands on, by the WCAG 2 contrast ratio: body text (the
// primary and secondary label colours, selected text, links) at 4.5:1 or more; the tertiary
// colour, kept for captions, column heads and hints beside text that says more, at 3:1 or
// more. Each theme in the appearances it is shown in, on the window (or the theme's own
// background), the area behind pages, and a card on each.

#include "app/ColorSchemeFollower.h"
#include "model/AppTheme.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SystemColors.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vellicor;

namespace {

// `top` (with its alpha) over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& text, const QColor& background) {
    const double a = luminance(over(text, background)), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TEST(Contrast, RatioOfKnownPairs) {
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 1e-9);
}

TEST(Contrast, ThemesTextColoursMeetAAOnTheirBackgrounds) {
    for (AppTheme theme : allAppThemes) {
        std::vector<Appearance> appearances;
        if (theme == AppTheme::system)
            appearances = {Appearance::light, Appearance::dark};
        else
            appearances = {ColorSchemeFollower::schemeFor(theme, ColorSchemePreference::none,
                                                          appearancePalette(Appearance::light))};
        for (Appearance appearance : appearances) {
            const QPalette palette = ColorSchemeFollower::tinted(appearance, theme);
            const std::optional<RGB> own = backgroundColor(theme);
            std::vector<std::pair<std::string, QColor>> grounds = {
                {"window", own ? toColor(*own) : Palette::windowBackground(palette)},
                {"under pages", Palette::underPageBackground(palette)},
            };
            for (std::size_t i = 0, n = grounds.size(); i < n; ++i)
                grounds.push_back({grounds[i].first + ", card",
                                   over(Palette::cardFill(palette), grounds[i].second)});
            const struct {
                const char* name;
                QColor color;
                double least;
            } texts[] = {
                {"primary", primaryColor(palette), 4.5},
                {"secondary", secondaryColor(palette), 4.5},
                {"tertiary", tertiaryColor(palette), 3.0},
                {"link", palette.color(QPalette::Link), 4.5},
            };
            const std::string where = std::string(rawValue(theme)) + ", " +
                                      (appearance == Appearance::dark ? "dark" : "light");
            for (const auto& text : texts)
                for (const auto& [ground, color] : grounds)
                    EXPECT_GE(contrast(text.color, color), text.least)
                        << text.name << " on " << ground << " (" << where << ")";
            EXPECT_GE(contrast(palette.color(QPalette::HighlightedText),
                               palette.color(QPalette::Highlight)),
                      4.5)
                << "selected text (" << where << ")";
        }
    }
}
