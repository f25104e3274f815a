#pragma once

// The settings window: one at most, titled with the tab it shows, its size fixed by its
// content. It follows the desktop's light or dark scheme whatever the theme, tinted with the
// theme's accent. Closing it deletes it, so the next opening reads every tab's state afresh;
// coming back to it reads again what may have changed meanwhile outside it.

#include "app/settings/SettingsEnvironment.h"

#include <QWidget>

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

// Brings the settings window forward, making it when there is none.
SettingsWindow* openSettingsWindow(const SettingsEnvironment& env, ColorSchemeFollower* scheme);

} // namespace vellicor
