#pragma once

// The main window's colours: light or dark, and the theme's accent as its tint. The light and
// dark themes force their scheme; the system theme follows the desktop's preference, and where
// the desktop states none, the lightness of the desktop's own palette. Every change (of the
// theme, of the desktop's preference or of its palette) recolours the windows that follow at
// once. Popups (menus, drop-down lists) open in the colours of the window they open from.
// Main thread only.

#include "model/AppTheme.h"
#include "platform/DesktopAppearance.h"
#include "ui/kit/SystemColors.h"

#include <QObject>
#include <QPalette>

class QWidget;

namespace vellicor {

class ThemeSource;

class ColorSchemeFollower : public QObject {
    Q_OBJECT
public:
    ColorSchemeFollower(ThemeSource& theme, DesktopAppearance& desktop, QObject* parent = nullptr);

    // The scheme for a theme: paper and champagne light, the other named themes dark, the
    // system theme the desktop's preference, else the appearance of `desktopPalette`.
    static Appearance schemeFor(AppTheme theme, ColorSchemePreference desktop,
                                const QPalette& desktopPalette);

    // The window palette of `appearance` with the theme's accent as its highlight and link
    // colour (the text on a highlight dark or light, whichever reads on the accent).
    static QPalette tinted(Appearance appearance, AppTheme theme);

    Appearance appearance() const;
    // The desktop's own scheme, whatever the theme: what the panel is drawn in.
    Appearance desktopAppearance() const;
    QPalette windowPalette() const;

    // Gives `window` the palette now and after every change, for as long as it lives.
    void follow(QWidget& window);

signals:
    // The scheme or the tint may have changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeSource& theme_;
    DesktopAppearance& desktop_;
};

} // namespace vellicor
