#pragma once

// The settings window's content: four tabs, General, Menu Bar, Alerts and Integrations, in a
// frame of exactly 560 × 470 points. Every control writes at once; there is no Apply or
// Cancel. Each tab's own state (whether the app opens at login, the history's size, how many
// apps are muted, whether the command link is in place) is read when the view is made.

#include "app/settings/SettingsEnvironment.h"

#include <QSize>
#include <QWidget>

class QTabWidget;

namespace vellicor {

class AlertSettings;
class GeneralSettings;
class IntegrationSettings;
class MenuBarSettings;

class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{560, 470};

    explicit SettingsView(const SettingsEnvironment& env, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    GeneralSettings* general() const { return general_; }
    MenuBarSettings* menuBar() const { return menuBar_; }
    AlertSettings* alerts() const { return alerts_; }
    IntegrationSettings* integrations() const { return integrations_; }

    // Reads again what can change outside the app while the window is open: the login item,
    // the muted apps, the command link.
    void reread();

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawTabSymbols();

    QTabWidget* tabs_;
    GeneralSettings* general_;
    MenuBarSettings* menuBar_;
    AlertSettings* alerts_;
    IntegrationSettings* integrations_;
};

} // namespace vellicor
