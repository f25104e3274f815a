// The settings window and the first-run sheet as a user sees them, from fixed settings: each
// tab of the settings, the alerts with muted apps and with alerts off, the integrations before
// and after the command link is made, and the first-run sheet.

#include "app/onboarding/OnboardingView.h"
#include "app/settings/AlertSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/IntegrationSettings.h"
#include "app/settings/SettingsView.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeSystemLog.h"
#include "gallery/Gallery.h"
#include "support/PageRig.h"
#include "tests/app/SettingsRig.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <fstream>

using namespace vellicor;
using namespace vellicor::test;
using vellicor::gallery::Gallery;

namespace {

// Shoots the settings window tab by tab, then the first-run sheet. A settings shot builds a new
// SettingsView, picks its tab by index and runs an optional prepare step on it, such as starting
// an install. The views are new but the settings rig behind them is shared, so what one step
// changes carries into later shots and the order of the steps is part of the result.
void shootTab(Gallery& gallery, const std::string& name, SettingsRig& rig, int tab,
              const std::function<void(SettingsView&)>& prepare = {}) {
    gallery.shoot(name, SettingsView::fixedSize, [&rig, tab, prepare] {
        auto* view = new SettingsView(rig.env());
        view->tabs()->setCurrentIndex(tab);
        if (prepare) prepare(*view);
        return view;
    });
}

} // namespace

GALLERY_SECTION(settings) {
    SettingsRig rig;
    // The folder has to exist before the file can be opened. The stream is a temporary, so the
    // 1,843,200 bytes are written and the file closed before a view is made.
    std::filesystem::create_directories(rig.folder / "History");
    std::ofstream(rig.folder / "History" / "2027-01-14.json") << std::string(1843200, ' ');
    shootTab(gallery, "settings-general", rig, 0);
    // The same tab scrolled to its end, where the updates are.
    shootTab(gallery, "settings-general-end", rig, 0, [](SettingsView& view) {
        QScrollArea* form = view.general()->findChild<QScrollArea*>();
        // Put off until the event loop runs, since the bar's maximum may still be 0 before layout.
        // Tying the timer to the form drops the call if the form goes first.
        QTimer::singleShot(0, form, [form] {
            form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        });
    });
    shootTab(gallery, "settings-menu-bar", rig, 1);

    shootTab(gallery, "settings-alerts", rig, 2);
    rig.alerts.mute("/usr/share/applications/firefox.desktop");
    rig.alerts.mute("/usr/share/applications/code.desktop");
    rig.prefs.setCpuAlertThreshold(92.5);
    shootTab(gallery, "settings-alerts-muted", rig, 2);
    // The two muted apps and the 92.5 threshold stay set while alerts are off.
    rig.prefs.setAlertsEnabled(false);
    shootTab(gallery, "settings-alerts-off", rig, 2);

    rig.installResults = {"Error executing command as another user: Not authorized"};
    shootTab(gallery, "settings-integrations-failed", rig, 3, [&rig](SettingsView& view) {
        rig.installs = 0;
        view.integrations()->install();
    });
    rig.installResults.clear();
    rig.mcpPath = "/home/someone/Applications/Vellicor & Friends/with a rather long folder "
                  "name/tavry-mcp";
    shootTab(gallery, "settings-integrations-installed", rig, 3, [](SettingsView& view) {
        view.integrations()->install();
        view.integrations()->copySnippet(QStringLiteral("x"),
                                         QStringLiteral("Claude Desktop / Cursor (JSON)"));
    });
}

GALLERY_SECTION(onboarding) {
    PageRig page;
    FakeLoginItem item;
    FakeSystemLog log;
    // A throwaway sheet is asked for its preferred height, and the shot then uses that.
    const int height = OnboardingView(page.env(), item, log).sizeHint().height();
    gallery.shoot("onboarding", QSize(OnboardingView::sheetWidth, height),
                  [&] { return new OnboardingView(page.env(), item, log); });
}
