#include "app/ColorSchemeFollower.h"

#include "ui/kit/Palette.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vellicor {

ColorSchemeFollower::ColorSchemeFollower(ThemeSource& theme, DesktopAppearance& desktop,
                                         QObject* parent)
    : QObject(parent), theme_(theme), desktop_(desktop) {
    connect(&theme_, &ThemeSource::themeChanged, this, &ColorSchemeFollower::changed);
    desktop_.setChangeHandler([this] { emit changed(); });
    // A desktop that states no preference may still switch its palette from light to dark;
    // the application object hears of that (a filter on it sees each event once, cheaply).
    qApp->installEventFilter(this);
}

Appearance ColorSchemeFollower::schemeFor(AppTheme theme, ColorSchemePreference desktop,
                                          const QPalette& desktopPalette) {
    switch (theme) {
    case AppTheme::champagne:
    case AppTheme::paper:
        return Appearance::light;
    case AppTheme::terminal:
    case AppTheme::amber:
    case AppTheme::midnight:
    case AppTheme::plum:
    case AppTheme::neon:
        return Appearance::dark;
    case AppTheme::system:
        break;
    }
    switch (desktop) {
    case ColorSchemePreference::dark:
        return Appearance::dark;
    case ColorSchemePreference::light:
        return Appearance::light;
    case ColorSchemePreference::none:
        break;
    }
    return appearanceOf(desktopPalette);
}

QPalette ColorSchemeFollower::tinted(Appearance appearance, AppTheme theme) {
    QPalette palette = appearancePalette(appearance);
    const QColor accent = toColor(accentColor(theme));
    // Selected text in black or white, whichever reads better on the accent.
    const QColor onAccent = contrastRatio(accent, Qt::black) > contrastRatio(accent, Qt::white)
                                ? QColor(Qt::black)
                                : QColor(Qt::white);
    // Links keep the accent's hue, darkened or lightened until they read on the darkest (light
    // windows) or lightest (dark windows) surface: a card behind the pages.
    const QColor card = Palette::cardFill(palette);
    const QColor under = Palette::underPageBackground(palette);
    const float a = card.alphaF();
    const QColor surface = QColor::fromRgbF(card.redF() * a + under.redF() * (1 - a),
                                            card.greenF() * a + under.greenF() * (1 - a),
                                            card.blueF() * a + under.blueF() * (1 - a));
    const QColor link = readableOn(accent, surface, 4.6);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, onAccent);
        palette.setColor(group, QPalette::Link, link);
    }
    return palette;
}

Appearance ColorSchemeFollower::appearance() const {
    return schemeFor(theme_.theme(), desktop_.colorScheme(), QApplication::palette());
}

Appearance ColorSchemeFollower::desktopAppearance() const {
    return schemeFor(AppTheme::system, desktop_.colorScheme(), QApplication::palette());
}

QPalette ColorSchemeFollower::windowPalette() const {
    return tinted(appearance(), theme_.theme());
}

void ColorSchemeFollower::follow(QWidget& window) {
    window.setPalette(windowPalette());
    connect(this, &ColorSchemeFollower::changed, &window,
            [this, w = &window] { w->setPalette(windowPalette()); });
}

bool ColorSchemeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) emit changed();
    // A popup (a context menu, a button's menu, a list that drops down) is a window of its
    // own, and Qt gives a window the application's palette rather than its owner's: on a dark
    // theme every menu would open light. Each time it opens it takes the colours of the window
    // it opens from (not of the widget itself, whose text colours may be a label's).
    if (event->type() == QEvent::Show) {
        auto* popup = qobject_cast<QWidget*>(watched);
        if (popup && popup->windowType() == Qt::Popup && popup->parentWidget())
            popup->setPalette(popup->parentWidget()->window()->palette());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vellicor
