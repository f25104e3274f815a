#pragma once

// The settings window: one at most, titled with the tab it shows, its size fixed by its
// content. It follows the desktop's light or dark scheme whatever the theme, tinted with the
// theme's accent. Closing it deletes it, so the next opening reads every tab's state afresh;
// coming back to it reads again what may have changed meanwhile outside it.

#include "app/settings/SettingsEnvironment.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

namespace vellicor {

class ColorSchemeFollower;
class SettingsView;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // `scheme` none: the application's palette.
    SettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme,
                   QWidget* parent = nullptr);

    SettingsView* view() const { return view_; }

protected:
    bool event(QEvent* event) override;

private:
    SettingsView* view_;
};

// Where a settings window of `size` opens: centred over the main window's frame `over` when
// one is on screen, else centred on `screen`; moved in to lie on `screen` where it fits.
QPoint settingsWindowPlace(QSize size, std::optional<QRect> over, QRect screen);

// Brings the settings window forward, making it when there is none; a new one opens over the
// main window.
SettingsWindow* openSettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme);

} // namespace vellicor
