/*
 * Exercises the first-run sheet, alone and inside the main window. Ticking a metric writes to the
 * preferences at once, whereas the login item and the onboarded flag wait until the sheet is
 * finished. Finishing compares the login choice with the current registration, changes it only if
 * they differ, logs a failure and closes the sheet regardless. The later tests check that the
 * sheet follows the window's theme, how Return and Escape end it, and that its button is painted
 * with the accent.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/settings/SettingsForm.h"
#include "fakes/FakeDesktopAppearance.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeSystemLog.h"
#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/Palette.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/MainWindow.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Starts with the sheet requested, so a later false from showOnboarding() can only come from the
// sheet being ended, and a main window opened on this rig shows it.
struct OnboardingRig : PageRig {
    FakeLoginItem loginItem;
    FakeSystemLog log;

    OnboardingRig() { app.setShowOnboarding(true); }

    // Raw names in the stored order, which lets a test check the order of the menu bar as well as
    // its contents.
    std::vector<std::string> metrics() const {
        std::vector<std::string> raw;
        for (MenuMetric m : fixed.prefs.menuMetrics())
            raw.emplace_back(rawValue(m));
        return raw;
    }
};

// A login item that counts the changes asked of it.
class CountingLoginItem final : public LoginItem {
public:
    bool registered = false;
    int changes = 0;
    // An empty result means success; a text would be the error. Registering twice would count
    // twice, which is how a needless call shows up.
    std::optional<std::string> registerItem() override {
        ++changes;
        registered = true;
        return std::nullopt;
    }
    std::optional<std::string> unregisterItem() override {
        ++changes;
        registered = false;
        return std::nullopt;
    }
    bool isRegistered() override { return registered; }
};

} // namespace

TEST(Onboarding, TheBoxesShowTheListAndTakeEffectAtOnce) {
    OnboardingRig rig;
    int rebuilds = 0;
    // Set before the view exists, so each rebuild its boxes cause is counted.
    rig.fixed.prefs.setEffects({.rebuildMenuBar = [&] { ++rebuilds; }});
    OnboardingView view(rig.env(), rig.loginItem, rig.log);
    std::vector<bool> ticked;
    for (FormToggle* box : view.metricToggles())
        ticked.push_back(box->isChecked());
    // The boxes come in a fixed order, with cpu first, memory second and fans last; the ticks are
    // the default menu bar.
    EXPECT_EQ(ticked, (std::vector<bool>{true, true, false, true, false, false, false, false}));
    EXPECT_TRUE(view.openAtLoginToggle()->isChecked());

    // Clicks only the ticked boxes, three in all, which empties the list.
    for (FormToggle* box : view.metricToggles())
        if (box->isChecked()) box->click();
    EXPECT_TRUE(rig.metrics().empty());
    view.metricToggles()[1]->click(); // memory, then cpu
    view.metricToggles()[0]->click();
    // The list follows the order of ticking and not that of the boxes, so memory comes before cpu.
    EXPECT_EQ(rig.metrics(), (std::vector<std::string>{"memory", "cpu"}));
    // One rebuild for each click: three to clear the list and two to fill it again.
    EXPECT_EQ(rebuilds, 5);
    EXPECT_FALSE(rig.fixed.prefs.onboarded()) << "nothing is done until the sheet is finished";

    rig.fixed.prefs.setMenuMetric(MenuMetric::fans, true); // from the settings window
    // The box changed without a click, so the view has to listen to the preferences and not just
    // write to them.
    EXPECT_TRUE(view.metricToggles()[7]->isChecked());
}

TEST(Onboarding, FinishingChangesTheLoginItemOnlyWhenTheChoiceDiffers) {
    struct Case {
        bool registered, ticked;
        int changes;
    };
    // The four combinations of current state and choice; a change is due only in the two where
    // they differ.
    for (const Case& c : std::vector<Case>{
             {true, true, 0}, {false, false, 0}, {false, true, 1}, {true, false, 1}}) {
        OnboardingRig rig;
        CountingLoginItem item;
        item.registered = c.registered;
        OnboardingView view(rig.env(), item, rig.log);
        // The box starts ticked even when the item is not registered, so one click is what it
        // takes to reach the unticked cases.
        if (!c.ticked) view.openAtLoginToggle()->click();
        view.startButton()->click();
        EXPECT_EQ(item.changes, c.changes) << c.registered << c.ticked;
        EXPECT_EQ(item.registered, c.ticked);
        EXPECT_TRUE(rig.fixed.prefs.onboarded());
        // The flag must have reached the store and not just the object in memory, or the sheet
        // would come back at the next start.
        EXPECT_EQ(std::get<bool>(rig.fixed.store.stored.at("onboarded")), true);
        EXPECT_FALSE(rig.app.showOnboarding());
    }
}

TEST(Onboarding, AFailedLoginItemIsLoggedAndTheSheetStillFinishes) {
    OnboardingRig rig;
    rig.loginItem.error = "Read-only file system";
    OnboardingView view(rig.env(), rig.loginItem, rig.log);
    // Called directly, without the button. An item that cannot be registered must not keep the
    // user in the sheet, so the error goes to the log and the rest is carried out.
    view.finish();
    EXPECT_EQ(rig.log.lines, std::vector<std::string>{
                                 "Vellicor: login item change failed: Read-only file system"});
    EXPECT_TRUE(rig.fixed.prefs.onboarded());
    EXPECT_FALSE(rig.app.showOnboarding());
}

TEST(Onboarding, TheSheetTakesTheColoursOfItsMainWindow) {
    OnboardingRig rig;
    FakeDesktopAppearance desktop;
    ColorSchemeFollower scheme(rig.theme, desktop);
    rig.theme.setTheme(AppTheme::terminal); // dark, whatever the desktop
    MainScene scene{.env = rig.env(), .makers = defaultPageMakers(), .colorScheme = &scheme};
    // The maker captures the rig by reference and runs when the window builds the sheet, so the
    // rig has to outlive the window.
    scene.makers.onboarding = [&rig](const PageEnvironment& env) -> QWidget* {
        return new OnboardingView(env, rig.loginItem, rig.log);
    };
    MainWindow* window = openMainWindow(scene);
    auto* view = window->content()->onboardingSheet()->findChild<OnboardingView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(appearanceOf(view->palette()), Appearance::dark);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), toColor(accentColor(AppTheme::terminal)));
    // The sheet is already open, so this checks that it takes a new palette live and not only when
    // it is created.
    rig.theme.setTheme(AppTheme::paper);
    EXPECT_EQ(appearanceOf(view->palette()), Appearance::light);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), toColor(accentColor(AppTheme::paper)));
    // Deleted by hand before the scheme and the rig, which it uses, go out of scope.
    delete window;
}

// The sheet as the main window shows it.
TEST(Onboarding, ReturnFinishesTheSheetAndClosingItOtherwiseLeavesItToDo) {
    for (bool byReturn : {true, false}) {
        OnboardingRig rig;
        MainScene scene{.env = rig.env(), .makers = defaultPageMakers()};
        scene.makers.onboarding = [&rig](const PageEnvironment& env) -> QWidget* {
            return new OnboardingView(env, rig.loginItem, rig.log);
        };
        MainWindow* window = openMainWindow(scene);
        QDialog* sheet = window->content()->onboardingSheet();
        ASSERT_TRUE(sheet);
        auto* view = sheet->findChild<OnboardingView*>();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->width(), OnboardingView::sheetWidth);
        // Key events reach the dialog's default handling reliably only once it is active, hence
        // the wait below.
        QApplication::setActiveWindow(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        if (byReturn) {
            // The focus is put on a box, away from the start button, to show that Return still
            // finishes the sheet from there.
            view->metricToggles()[2]->setFocus(); // wherever the focus is
            QTest::keyClick(view->metricToggles()[2], Qt::Key_Return);
            EXPECT_TRUE(rig.fixed.prefs.onboarded());
            // The fake item starts unregistered and the login box starts ticked, so finishing has
            // to register it.
            EXPECT_TRUE(rig.loginItem.registered);
        } else {
            // Escape dismisses the sheet for now: showOnboarding turns false as after Return, but
            // the stored flag and the login item stay untouched.
            QTest::keyClick(sheet, Qt::Key_Escape);
            EXPECT_FALSE(rig.fixed.prefs.onboarded());
            EXPECT_FALSE(rig.loginItem.registered);
        }
        EXPECT_FALSE(rig.app.showOnboarding());
        // The sheet goes away through the event loop and not within the key press, so the test
        // waits for it before deleting the window.
        ASSERT_TRUE(spinUntil([&] { return !window->content()->onboardingSheet(); }));
        delete window;
    }
}

TEST(Onboarding, TheStartButtonIsFilledWithTheAccent) {
    OnboardingRig rig;
    // The main window's palette carries the theme's accent as its highlight.
    QWidget holder;
    // The holder is the parent and deletes the view, so there is no delete here.
    auto* view = new OnboardingView(rig.env(), rig.loginItem, rig.log, &holder);
    QPalette palette = appearancePalette(Appearance::light);
    // A colour given by hand, so the button can match it only by reading Highlight from the
    // palette.
    palette.setColor(QPalette::Highlight, QColor(41, 199, 140));
    view->setPalette(palette);
    const QImage image = render(holder, view->sizeHint(), 2, Appearance::light);
    const QRect button = view->startButton()->geometry();
    EXPECT_EQ(view->startButton()->text(), "Start Using Vellicor");
    // Six pixels inside the left edge at mid-height is past the border and short of the centred
    // text, so the sample meets plain fill. The same distance outside must show the window colour,
    // which proves that the fill stops at the button.
    EXPECT_TRUE(
        near(pixel(image, QPointF(button.left() + 6, button.center().y())), QColor(41, 199, 140)));
    EXPECT_TRUE(near(pixel(image, QPointF(button.left() - 6, button.center().y())),
                     palette.color(QPalette::Window)));
}
