/*
 * Checks the settings window from the single control up to the whole window, with real widgets
 * over a SettingsRig. A test presses buttons or emits a picker's activated signal as a user would,
 * then reads the result from Prefs, the fake store, the history folder or the control's own text.
 * The opposite path is checked too: a value changed behind the tab's back must show in its
 * controls, at once or after reread. Dialogs and windows go away through deferred deletion, so
 * tests that close one spin the event loop before going on. The settings window is shared by the
 * whole process, so one left behind by one test can reach the next.
 */
#include "app/settings/SettingsView.h"

#include "app/ColorSchemeFollower.h"
#include "app/settings/AlertSettings.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/IntegrationSettings.h"
#include "app/settings/MenuBarSettings.h"
#include "app/settings/SettingsForm.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/ThresholdStepper.h"
#include "fakes/FakeDesktopAppearance.h"
#include "model/Formatters.h"
#include "support/Render.h"
#include "support/SpinUntil.h"
#include "tests/app/SettingsRig.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

using namespace vellicor;
using namespace vellicor::test;
namespace fs = std::filesystem;

namespace {

// Runs the event loop until `done` holds, deleting what was handed to deleteLater on the way,
// as the app's own event loop would.
bool spinDeleting(const std::function<bool()>& done, int ms = 3000) {
    // Qt holds a DeferredDelete event back until control returns to the event loop it belongs to,
    // and a test body has no such outer loop. Sending these events by hand before each look at the
    // condition lets it see the objects already gone.
    return test::spinUntil(
        [&done] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        },
        ms);
}

// The rig's settings with the effects a test can count.
struct Effects {
    // Each counter goes up once per call, so a test can tell one effect from two and a rebuild
    // from a mere refresh.
    int rebuilds = 0, refreshes = 0, schedules = 0;
    // Keeps the values in order and not just a count, so a wrong value or a second call shows.
    std::vector<bool> docked;
    void install(Prefs& prefs) {
        // The callbacks hold a pointer to this object, so it must stay in place and alive for as
        // long as the prefs may still call them.
        prefs.setEffects({.scheduleTimer = [this] { ++schedules; },
                          .rebuildMenuBar = [this] { ++rebuilds; },
                          .refreshMenuBar = [this] { ++refreshes; },
                          .setDocked = [this](bool on) { docked.push_back(on); }});
    }
};

// Gives the names in the order of the saved list, so a comparison checks the position of a metric
// as well as its presence.
std::vector<std::string> metricList(const Prefs& prefs) {
    std::vector<std::string> raw;
    for (MenuMetric m : prefs.menuMetrics())
        raw.emplace_back(rawValue(m));
    return raw;
}

// A history day file of `bytes` bytes in the rig's folder.
void plantDay(SettingsRig& rig, const std::string& folder, const std::string& name,
              std::size_t bytes) {
    // The rig does not create the AppHistory folder up front, so a file planted there needs its
    // folder made first.
    fs::create_directories(rig.folder / folder);
    // The stream is a temporary that closes at the end of this statement, so the file has its full
    // size before a tab is built. The content is blanks only: what counts for these tests is the
    // date in the name and the size.
    std::ofstream(rig.folder / folder / name) << std::string(bytes, ' ');
}

} // namespace

TEST(SettingsView, IsAFixedFrameOfFourTabsInOrder) {
    SettingsRig rig;
    SettingsView view(rig.env());
    EXPECT_EQ(view.size(), QSize(560, 470));
    // Equal minimum and maximum sizes are what stop the user from resizing the view.
    EXPECT_EQ(view.minimumSize(), view.maximumSize());
    QStringList titles;
    for (int i = 0; i < view.tabs()->count(); ++i)
        titles << view.tabs()->tabText(i);
    EXPECT_EQ(titles, QStringList({"General", "Panel", "Alerts", "Integrations"}));
    for (int i = 0; i < view.tabs()->count(); ++i)
        EXPECT_FALSE(view.tabs()->tabIcon(i).isNull()) << i;
}

// The fake store starts empty, so what shows here are the fallback values. The login toggle is the
// exception: it mirrors the fake login item, which is not registered.
TEST(GeneralSettings, ShowsTheDefaultsWithNothingSaved) {
    SettingsRig rig;
    GeneralSettings tab(rig.env());
    EXPECT_FALSE(tab.openAtLoginToggle()->isChecked());
    EXPECT_TRUE(tab.dockToggle()->isChecked());
    EXPECT_EQ(tab.intervalPicker()->currentText(), "2 seconds");
    EXPECT_TRUE(tab.perAppNetworkToggle()->isChecked());
    EXPECT_EQ(tab.themePicker()->currentText(), "System");
    EXPECT_EQ(tab.historyPicker()->currentText(), "30 days");
    // No day file has been planted in the rig's folder, so there is nothing to add up.
    EXPECT_EQ(tab.storedHistoryText(), "0 B");
    EXPECT_TRUE(tab.automaticChecksToggle()->isChecked());

    QStringList intervals, themes, days;
    for (int i = 0; i < tab.intervalPicker()->count(); ++i)
        intervals << tab.intervalPicker()->itemText(i);
    for (int i = 0; i < tab.themePicker()->count(); ++i)
        themes << tab.themePicker()->itemText(i);
    for (int i = 0; i < tab.historyPicker()->count(); ++i)
        days << tab.historyPicker()->itemText(i);
    // The order matters as much as the texts, because other tests choose by index: interval 4 is
    // 10 seconds, theme 7 is Paper and retention 0 is 7 days.
    EXPECT_EQ(intervals,
              QStringList({"1 second", "2 seconds", "3 seconds", "5 seconds", "10 seconds"}));
    EXPECT_EQ(themes, QStringList({"System", "Terminal", "Amber", "Midnight", "Plum", "Neon",
                                   "Champagne", "Paper"}));
    EXPECT_EQ(days, QStringList({"7 days", "30 days", "90 days", "1 year"}));
}

TEST(GeneralSettings, TheUsersChoicesAreSavedWithTheirEffects) {
    SettingsRig rig;
    Effects effects;
    effects.install(rig.prefs);
    GeneralSettings tab(rig.env());

    tab.dockToggle()->click();
    EXPECT_FALSE(rig.prefs.showInDock());
    EXPECT_EQ(effects.docked, std::vector<bool>{false});
    // QComboBox emits activated for a user's choice and not when code sets the index. Emitting it
    // directly plays that choice without opening the list; index 4 stands for 10 seconds.
    tab.intervalPicker()->activated(4);
    EXPECT_EQ(rig.prefs.interval(), 10);
    EXPECT_EQ(effects.schedules, 1);
    tab.perAppNetworkToggle()->click();
    EXPECT_FALSE(rig.prefs.perAppNetwork());
    tab.themePicker()->activated(7);
    EXPECT_EQ(rig.prefs.theme(), AppTheme::paper);
    tab.automaticChecksToggle()->click();
    EXPECT_FALSE(rig.updates.automaticChecks());

    // Looks past Prefs at what was written to the store. std::get throws when the stored
    // alternative is another type, so these lines also pin the types: the interval is saved as a
    // double and the theme as its name.
    EXPECT_EQ(std::get<bool>(rig.store.stored.at("showInDock")), false);
    EXPECT_EQ(std::get<double>(rig.store.stored.at("interval")), 10);
    EXPECT_EQ(std::get<std::string>(rig.store.stored.at("theme")), "paper");
    EXPECT_EQ(std::get<bool>(rig.store.stored.at("autoCheckUpdates")), false);
}

TEST(GeneralSettings, FollowsChangesMadeElsewhereWithoutActingOnThem) {
    SettingsRig rig; // on 2027-01-15
    // This day lies 75 days before the rig's clock, so it is past both the default 30 days and the
    // 7 days set below. Any pruning with either value would remove it.
    plantDay(rig, "History", "2026-11-01.json", 10);
    GeneralSettings tab(rig.env());
    Effects effects;
    effects.install(rig.prefs);

    // These setters go round the tab's controls, so the tab can learn of the new values only by
    // being told of the change.
    rig.prefs.setInterval(5);
    rig.prefs.setShowInDock(false);
    rig.prefs.setTheme(AppTheme::terminal);
    rig.prefs.setHistoryDays(7);
    rig.updates.setAutomaticChecks(false);
    EXPECT_EQ(tab.intervalPicker()->currentText(), "5 seconds");
    EXPECT_FALSE(tab.dockToggle()->isChecked());
    EXPECT_EQ(tab.themePicker()->currentText(), "Terminal");
    EXPECT_EQ(tab.historyPicker()->currentText(), "7 days");
    EXPECT_FALSE(tab.automaticChecksToggle()->isChecked());
    // Following is not choosing: the history is pruned only when the user picks a retention.
    EXPECT_TRUE(fs::exists(rig.folder / "History" / "2026-11-01.json"));

    // A value that is no choice selects none, and stays in force.
    rig.prefs.setInterval(4);
    // Neither 4 seconds nor 14 days is in the pickers' lists, as a hand-edited settings file might
    // have it.
    rig.prefs.setHistoryDays(14);
    EXPECT_EQ(tab.intervalPicker()->currentIndex(), -1);
    EXPECT_EQ(tab.historyPicker()->currentIndex(), -1);
    // Showing no selection must not write one back: the interval would then jump to a listed value
    // just because the tab was open.
    EXPECT_EQ(rig.prefs.interval(), 4);
}

TEST(GeneralSettings, ChoosingARetentionPrunesAtOnceAndKeepsTheStoredFigure) {
    SettingsRig rig;
    plantDay(rig, "History", "2026-11-01.json", 3000);
    plantDay(rig, "History", "2027-01-14.json", 2000);
    plantDay(rig, "AppHistory", "2026-11-01.jsonl", 10);
    GeneralSettings tab(rig.env());
    // 3000 + 2000 bytes from History make 5000. The 10 bytes in AppHistory are not part of the
    // figure.
    EXPECT_EQ(tab.storedHistoryText(), QString::fromStdString(formatBytes(5000)));

    // Emitted as a user's choice, which is what makes it prune; setting the same 7 days through
    // the prefs leaves the files alone.
    tab.historyPicker()->activated(0); // 7 days
    EXPECT_EQ(rig.prefs.historyDays(), 7);
    EXPECT_FALSE(fs::exists(rig.folder / "History" / "2026-11-01.json"));
    EXPECT_TRUE(fs::exists(rig.folder / "History" / "2027-01-14.json"));
    // The per-app history is pruned on the writer queue, so an empty synchronous job is run to let
    // the work queued before it finish. The History checks above need no such wait.
    rig.writer.sync([] {});
    EXPECT_FALSE(fs::exists(rig.folder / "AppHistory" / "2026-11-01.jsonl"));
    // The 3000-byte day is gone by now, yet the text still gives 5000 bytes: pruning does not
    // recompute the figure in an open tab.
    EXPECT_EQ(tab.storedHistoryText(), QString::fromStdString(formatBytes(5000)));
}

TEST(GeneralSettings, ErasingAsksFirstAndCancellingKeepsEverything) {
    SettingsRig rig;
    plantDay(rig, "History", "2027-01-14.json", 2000);
    plantDay(rig, "AppHistory", "2027-01-14.jsonl", 10);
    QWidget window;
    // The window owns the tab and deletes it. Being declared after the rig, the window goes first,
    // so the tab never outlives the settings it works on.
    auto* tab = new GeneralSettings(rig.env(), &window);
    window.show();

    // Cancel has to come first: it must leave the files in place, and the Erase round then needs
    // them there to remove.
    for (const char* answer : {"Cancel", "Erase"}) {
        tab->eraseButton()->click();
        QMessageBox* box = tab->eraseConfirmation();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "Erase all saved history?");
        QAbstractButton* pressed = nullptr;
        // Button texts may carry a "&" as shortcut marker, which is taken out before comparing. An
        // answer that no button bears leaves the pointer null and fails the test below.
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == answer) pressed = button;
        ASSERT_TRUE(pressed) << answer;
        pressed->click();
        // Waits until the tab has let go of this box. Otherwise the next round could pick up the
        // old box instead of the one its own click opens.
        ASSERT_TRUE(spinDeleting([tab] { return !tab->eraseConfirmation(); }));
        if (std::string(answer) == "Cancel") {
            EXPECT_TRUE(fs::exists(rig.folder / "History" / "2027-01-14.json"));
            EXPECT_NE(tab->storedHistoryText(), "0 B");
        }
    }
    // Erasing removes the folders themselves and not only the day files in them.
    EXPECT_FALSE(fs::exists(rig.folder / "History"));
    EXPECT_FALSE(fs::exists(rig.folder / "AppHistory"));
    EXPECT_EQ(tab->storedHistoryText(), "0 B");
}

TEST(GeneralSettings, TheLoginToggleKeepsTheUsersChoiceUntilItIsReadAgain) {
    SettingsRig rig;
    // Set before the tab is built, because the toggle takes its first state from the login item.
    rig.loginItem.registered = true;
    GeneralSettings tab(rig.env());
    EXPECT_TRUE(tab.openAtLoginToggle()->isChecked());

    tab.openAtLoginToggle()->click();
    EXPECT_FALSE(rig.loginItem.registered);
    // From here on the fake refuses changes, so the next click asks for a registration that does
    // not happen.
    rig.loginItem.error = "Permission denied";
    tab.openAtLoginToggle()->click();
    // The toggle stays where the user put it although nothing is registered; the failure goes to
    // the log.
    EXPECT_TRUE(tab.openAtLoginToggle()->isChecked());
    // Comparing the whole list also shows that the successful change before it logged nothing.
    EXPECT_EQ(rig.log.lines,
              std::vector<std::string>{"Vellicor: login item change failed: Permission denied"});
    // Reading again (the window comes back to the front) shows what is really registered.
    tab.reread();
    EXPECT_FALSE(tab.openAtLoginToggle()->isChecked());
    rig.loginItem.registered = true; // changed outside, by the first-run sheet
    tab.reread();
    EXPECT_TRUE(tab.openAtLoginToggle()->isChecked());
    EXPECT_EQ(rig.log.lines.size(), 1u); // following made no change of its own
}

TEST(GeneralSettings, CheckNowChecksEvenWithAutomaticChecksOff) {
    SettingsRig rig;
    rig.updates.setAutomaticChecks(false);
    GeneralSettings tab(rig.env());
    // The answer must be queued before the click that asks for it. It offers 1.2, the very version
    // the rig claims to run, so the check ends as up to date and not as an update.
    rig.http.responses.push_back(
        FakeHttpClient::answer(200, R"({"version": "1.2", "url": "https://vellicor.dev/get"})"));
    tab.checkNowButton()->click();
    // The answer is handled in the event loop, so the results can be read only once the checker is
    // no longer busy.
    ASSERT_TRUE(spinDeleting([&] { return !rig.updates.checking(); }));
    EXPECT_EQ(rig.http.requests.size(), 1u);
    // All three prompts of the rig add their title to this one list, so a single entry also rules
    // out an update or failure message.
    EXPECT_EQ(rig.updateAlerts, std::vector<std::string>{"You’re up to date"});
}

TEST(MenuBarSettings, TogglesAppendAndRemoveMetricsAndFollowTheList) {
    SettingsRig rig;
    Effects effects;
    effects.install(rig.prefs);
    MenuBarSettings tab(rig.prefs);
    QStringList titles;
    std::vector<bool> on;
    for (FormToggle* toggle : tab.metricToggles()) {
        titles << toggle->accessibleName();
        on.push_back(toggle->isChecked());
    }
    // The tests below address the toggles by their place in this list: 0 is CPU, 2 GPU, 4 Disk and
    // 7 Fans.
    EXPECT_EQ(titles, QStringList({"CPU", "Memory", "GPU", "Network", "Disk", "Battery & Power",
                                   "Temperature", "Fans"}));
    // "&" is not read as a shortcut marker.
    EXPECT_EQ(tab.metricToggles()[5]->text(), "Battery && Power");
    // CPU, Memory and Network are on with nothing saved, which is the list the clicks below start
    // from.
    EXPECT_EQ(on, (std::vector<bool>{true, true, false, true, false, false, false, false}));
    EXPECT_EQ(tab.stylePicker()->currentText(), "Number and graph");
    EXPECT_TRUE(tab.iconsToggle()->isChecked());

    tab.metricToggles()[2]->click(); // GPU
    tab.metricToggles()[4]->click(); // Disk
    // A metric switched on goes to the end of the saved list and not to its toggle's place: GPU
    // stands before Memory's neighbour Network in the tab, but after it here.
    EXPECT_EQ(metricList(rig.prefs),
              (std::vector<std::string>{"cpu", "memory", "network", "gpu", "disk"}));
    EXPECT_EQ(effects.rebuilds, 2);
    tab.metricToggles()[0]->click(); // CPU off, then on again: to the end
    tab.metricToggles()[0]->click();
    EXPECT_EQ(metricList(rig.prefs),
              (std::vector<std::string>{"memory", "network", "gpu", "disk", "cpu"}));

    rig.prefs.setMenuMetric(MenuMetric::fans, true); // ticked elsewhere
    EXPECT_TRUE(tab.metricToggles()[7]->isChecked());
    // Two rebuilds from GPU and Disk, two from CPU off and on, and one from the change made
    // elsewhere.
    EXPECT_EQ(effects.rebuilds, 5);

    tab.stylePicker()->activated(1);
    tab.iconsToggle()->click();
    EXPECT_EQ(rig.prefs.menuStyle(), MenuStyle::graph);
    EXPECT_FALSE(rig.prefs.menuShowIcons());
    // One refresh for the style and one for the icons.
    EXPECT_EQ(effects.refreshes, 2);
    EXPECT_EQ(effects.rebuilds, 5); // style and icons redraw, they do not rebuild
    rig.prefs.setMenuStyle(MenuStyle::value);
    EXPECT_EQ(tab.stylePicker()->currentText(), "Number");
}

TEST(ThresholdStepper, HoldsTheExactValueAndStepsWithinTheRange) {
    // One row: the range and step, the function that words the value, the value set, the clicks to
    // make, and the text and value expected after them.
    struct Case {
        double min, max, step;
        ThresholdStepper::Title title;
        double stored;
        int steps; // up when positive
        QString shown;
        double after;
    };
    const double nan = std::nan(""), inf = INFINITY;
    // Steps add to the exact value and do not snap to a grid: 92.5 + 10 gives 102.5, though the
    // text drops the fraction. Results are held in the range, so 55 - 10 = 45 becomes 50 and 795 +
    // 10 = 805 becomes 800. NaN counts as the minimum and infinity as the maximum, from which one
    // step down gives 790.
    const std::vector<Case> cases{
        {50, 800, 10, &ThresholdStepper::percentOfCore, 92.5, 0, "92% of a core", 92.5},
        {50, 800, 10, &ThresholdStepper::percentOfCore, 92.5, 1, "102% of a core", 102.5},
        {50, 800, 10, &ThresholdStepper::percentOfCore, 50, -1, "50% of a core", 50},
        {50, 800, 10, &ThresholdStepper::percentOfCore, 55, -1, "50% of a core", 50},
        {50, 800, 10, &ThresholdStepper::percentOfCore, 795, 1, "800% of a core", 800},
        {1, 500, 1, &ThresholdStepper::megabytesPerSecond, 500, 1, "500 MB/s", 500},
        {0.5, 16, 0.5, &ThresholdStepper::gigabytesIn10Min, 2, -3, "0.5 GB in 10 min", 0.5},
        {0.5, 16, 0.5, &ThresholdStepper::gigabytesIn10Min, 2, 0, "2.0 GB in 10 min", 2},
        {1, 30, 1, &ThresholdStepper::minutes, 3.9, 0, "3 min", 3.9},
        {10, 2000, 10, &ThresholdStepper::megabytesPerSecond, 80, 2, "100 MB/s", 100},
        // A hand-edited value that has no whole-number form shows a bound; stepping goes on
        // from there.
        {50, 800, 10, &ThresholdStepper::percentOfCore, nan, 0, "50% of a core", 50},
        {50, 800, 10, &ThresholdStepper::percentOfCore, inf, -1, "790% of a core", 790},
        {50, 800, 10, &ThresholdStepper::percentOfCore, -1e300, 1, "60% of a core", 60},
        {50, 800, 10, &ThresholdStepper::percentOfCore, 1e19, 0, "800% of a core", 800},
    };
    for (const Case& c : cases) {
        ThresholdStepper stepper(c.min, c.max, c.step, c.title);
        std::vector<double> edited;
        // Connected before the value is set, so whatever the stepper reports from then on is
        // recorded.
        QObject::connect(&stepper, &ThresholdStepper::valueEdited,
                         [&](double v) { edited.push_back(v); });
        stepper.setValue(c.stored);
        // Goes through real clicks, one per step. QAbstractButton ignores a click while disabled,
        // so a row that starts at a bound, such as 50 with one step down, stays there.
        for (int i = 0; i < std::abs(c.steps); ++i)
            (c.steps > 0 ? stepper.upButton() : stepper.downButton())->click();
        EXPECT_EQ(stepper.title(), c.shown) << c.stored << " " << c.steps;
        EXPECT_EQ(stepper.value(), c.after) << c.stored << " " << c.steps;
        // Only a step that moved is reported; a button at its end does nothing.
        if (!edited.empty()) {
            // With several steps only the last report has to match: 80 with two steps up passes 90
            // on its way to 100.
            EXPECT_EQ(edited.back(), c.after);
        }
        // A button is off exactly when the value stands at its bound, so even a part step is still
        // offered: 55 can go down to 50.
        EXPECT_EQ(stepper.downButton()->isEnabled(), c.after > c.min);
        EXPECT_EQ(stepper.upButton()->isEnabled(), c.after < c.max);
        // A screen reader hears what each button changes, with the value it stands at.
        EXPECT_EQ(stepper.downButton()->accessibleName(), "Decrease: " + c.shown);
        EXPECT_EQ(stepper.upButton()->accessibleName(), "Increase: " + c.shown);
    }
}

TEST(AlertSettings, ShowsTheThresholdsAndGreysThemOutWhileAlertsAreOff) {
    SettingsRig rig;
    AlertSettings tab(rig.env());
    EXPECT_TRUE(tab.alertsToggle()->isChecked());
    QStringList titles;
    for (ThresholdStepper* stepper : tab.steppers())
        titles << stepper->title();
    // Fixes the order the indexes below rely on: 0 is the CPU threshold, 2 the memory growth and 4
    // the network rate.
    EXPECT_EQ(titles,
              QStringList({"90% of a core", "3 min", "2.0 GB in 10 min", "80 MB/s", "20 MB/s"}));
    // The tab is never shown here, so isVisible would be false for any part of it. isHidden tells
    // whether the section itself was hidden.
    EXPECT_TRUE(tab.mutedSection()->isHidden());

    tab.steppers()[0]->upButton()->click();
    tab.steppers()[2]->downButton()->click();
    // One step each way: 90 + 10 for the CPU and 2.0 - 0.5 for the memory growth.
    EXPECT_EQ(rig.prefs.cpuAlertThreshold(), 100);
    EXPECT_EQ(rig.prefs.memoryGrowthGB(), 1.5);
    EXPECT_EQ(std::get<double>(rig.store.stored.at("cpuAlertThreshold")), 100);

    tab.alertsToggle()->click();
    EXPECT_FALSE(rig.prefs.alertsEnabled());
    EXPECT_FALSE(tab.thresholdsSection()->isEnabled());
    EXPECT_EQ(tab.steppers()[0]->title(), "100% of a core"); // kept
    rig.prefs.setAlertsEnabled(true);                        // switched on elsewhere
    EXPECT_TRUE(tab.alertsToggle()->isChecked());
    EXPECT_TRUE(tab.thresholdsSection()->isEnabled());
    rig.prefs.setNetworkAlertMBps(35);
    EXPECT_EQ(tab.steppers()[4]->title(), "35 MB/s");
}

TEST(AlertSettings, CountsTheMutedAppsAndUnmutesThemAll) {
    SettingsRig rig;
    rig.alerts.mute("a.desktop");
    {
        // Limited to this block so that the first tab is gone before the next app is muted; the
        // tab after it reads the count afresh. One app also needs the singular wording.
        AlertSettings tab(rig.env());
        EXPECT_FALSE(tab.mutedSection()->isHidden());
        EXPECT_EQ(tab.mutedText(), "Alerts are muted for 1 app.");
    }
    rig.alerts.mute("b.desktop");
    AlertSettings tab(rig.env());
    EXPECT_EQ(tab.mutedText(), "Alerts are muted for 2 apps.");
    rig.alerts.mute("c.desktop"); // muted from a notification while the tab is open
    tab.reread();
    EXPECT_EQ(tab.mutedText(), "Alerts are muted for 3 apps.");

    tab.unmuteButton()->click();
    // Unmuting updates the tab by itself, with no reread in between.
    EXPECT_TRUE(tab.mutedSection()->isHidden());
    EXPECT_TRUE(rig.alerts.muted().empty());
    EXPECT_FALSE(rig.store.stored.contains("mutedAlertApps")) << "removed, not an empty list";
}

TEST(IntegrationSettings, InstallsTheCommandAndShowsTheLastFailureOnly) {
    SettingsRig rig;
    // The rig hands these out in turn: the first click fails with the message, the second succeeds
    // and sets linkInstalled.
    rig.installResults = {"Error executing command as another user: Not authorized", std::nullopt};
    IntegrationSettings tab(rig.env());
    EXPECT_EQ(tab.installButton()->text(), "Install Command…");
    EXPECT_EQ(tab.installCaption(), "Try: tavry, tavry apps, tavry ports, tavry --json");

    tab.installButton()->click();
    EXPECT_EQ(tab.errorText(), "Error executing command as another user: Not authorized");
    EXPECT_EQ(tab.installButton()->text(), "Install Command…");
    tab.installButton()->click();
    // A success clears the message of the attempt before it.
    EXPECT_EQ(tab.errorText(), "");
    EXPECT_EQ(tab.installButton()->text(), "Reinstall");
    EXPECT_EQ(tab.installCaption(), "Installed at /usr/local/bin/tavry");
    EXPECT_EQ(rig.installs, 2);

    rig.linkInstalled = false; // the link removed outside
    // The link is not a setting, so no change signal comes from the prefs; the tab looks at it
    // again here.
    tab.reread();
    EXPECT_EQ(tab.installButton()->text(), "Install Command…");
}

TEST(IntegrationSettings, CopiesEachTextWholeAsPlainTextAndMarksOneRow) {
    SettingsRig rig;
    // The path holds a tag and an ampersand on purpose. A QLabel left to detect its format could
    // take this for rich text and swallow the tags.
    rig.mcpPath = "/home/u/Apps/<b>Vellicor</b> & co/tavry-mcp";
    IntegrationSettings tab(rig.env());
    const auto& copy = tab.copyButtons();
    const auto env = rig.env();
    // In the order of the copy buttons, so the same index picks the button and its expected text.
    const std::vector<std::string> texts{env.mcp.addCommandLine(), env.mcp.json(), env.mcp.toml()};
    for (QLabel* snippet : tab.snippetTexts())
        EXPECT_EQ(snippet->textFormat(), Qt::PlainText);

    copy[1]->click();
    // The clipboard must get the complete text with the markup characters untouched, whatever the
    // snippet label shows of it.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), texts[1]);
    EXPECT_EQ(copy[1]->text(), "Copied");
    copy[2]->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), texts[2]);
    EXPECT_EQ(copy[2]->text(), "Copied");
    // Only the row copied last is marked, so the second copy has to reset the first one's button.
    EXPECT_EQ(copy[1]->text(), "Copy");
    EXPECT_EQ(copy[0]->text(), "Copy");
}

TEST(IntegrationSettings, ATextShowsAtMostFiveLinesCutWithAnEllipsis) {
    const QFont font = kitFont(10.5, QFont::Normal, FontDesign::monospaced);
    struct Case {
        QString text;
        double width;
        QString shown;
    };
    // Five lines fit and stay as they are. With six, the fifth is kept with the ellipsis put on
    // its end, and the sixth is dropped.
    const std::vector<Case> cases{
        {"a\nb", 400, "a\nb"},
        {"{\n  \"x\": {\n    \"y\": 1\n  }\n}", 400, "{\n  \"x\": {\n    \"y\": 1\n  }\n}"},
        {"1\n2\n3\n4\n5\n6", 400, "1\n2\n3\n4\n5…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutToLines(c.text, font, c.width, 5), c.shown) << c.text.toStdString();

    // A long line wraps; the fifth line gives way to the ellipsis.
    const QString path(300, QLatin1Char('x'));
    // The text has no space to break at, so it can keep to the width only by being broken inside
    // the word.
    const QString shown = cutToLines(path, font, 100, 5);
    // Four line breaks make five lines.
    EXPECT_EQ(shown.count('\n'), 4);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
    // Half a pixel is allowed for fractional text widths. The last line is measured with its
    // ellipsis, which has to fit as well.
    for (const QString& line : shown.split('\n'))
        EXPECT_LE(textWidth(font, line), 100.5) << line.toStdString();
}

TEST(SettingsWindow, OneWindowTitledWithItsTabFollowingTheDesktopsScheme) {
    SettingsRig rig;
    ThemeSource theme(AppTheme::paper);
    rig.prefs.setTheme(AppTheme::paper);
    FakeDesktopAppearance desktop;
    // Set before the follower is built, so dark is the scheme it starts with.
    desktop.preference = ColorSchemePreference::dark;
    ColorSchemeFollower scheme(theme, desktop);
    SettingsWindow* window = openSettingsWindow(rig.env(), &scheme);
    ASSERT_TRUE(window);
    // While the window is open, opening it again hands back the same one.
    EXPECT_EQ(openSettingsWindow(rig.env(), &scheme), window);
    // The desktop's scheme whatever the theme, tinted with the theme's accent.
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::dark);
    EXPECT_EQ(window->palette().color(QPalette::Highlight), toColor(accentColor(AppTheme::paper)));
    desktop.set(ColorSchemePreference::light);
    // Asks a tab inside the window, to show that the new palette reaches the children and not just
    // the window.
    EXPECT_EQ(appearanceOf(window->view()->general()->palette()), Appearance::light);
    // The saved theme and the ThemeSource are separate objects that nothing in this test links, so
    // both are changed.
    rig.prefs.setTheme(AppTheme::terminal);
    theme.setTheme(AppTheme::terminal);
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::light);
    EXPECT_EQ(window->palette().color(QPalette::Highlight),
              toColor(accentColor(AppTheme::terminal)));

    EXPECT_EQ(window->windowTitle(), "General");
    window->view()->tabs()->setCurrentIndex(3);
    EXPECT_EQ(window->windowTitle(), "Integrations");
    EXPECT_EQ(window->size(), SettingsView::fixedSize);
    window->close();
    // The window deletes itself after closing, so the pointer is only compared with the live
    // top-level widgets and never followed.
    ASSERT_TRUE(spinDeleting([&] { return QApplication::topLevelWidgets().indexOf(window) < 0; }));
    // A new window may get the old one's address, so the title shows that it is new: it starts at
    // General, not at Integrations where the other was closed. It also opens without a scheme
    // follower.
    SettingsWindow* again = openSettingsWindow(rig.env(), nullptr);
    EXPECT_EQ(again->windowTitle(), "General"); // made anew
    again->close();
}

TEST(SettingsWindow, OpensOverTheMainWindowAndOnTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(640, 520);
    struct Case {
        std::optional<QRect> main;
        QPoint place;
    };
    // Worked out for the third row: centring gives 1300 + 490 - 320 = 1470 and 700 + 310 - 260 =
    // 750, which is held to 960 and 480 so that the window ends at the screen's edges. The fourth
    // gives -330 and -250, held to 0 and 0.
    const Case cases[] = {
        {QRect(100, 80, 1220, 820), QPoint(100 + 610 - 320, 80 + 410 - 260)}, // centred over it
        {std::nullopt, QPoint(800 - 320, 500 - 260)},                         // no main window
        {QRect(1300, 700, 980, 620), QPoint(1600 - 640, 1000 - 520)},         // held on screen
        {QRect(-500, -300, 980, 620), QPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settingsWindowPlace(size, c.main, screen), c.place)
            << (c.main ? c.main->x() : -1);

    // Opened while a main window is on screen: over it, not at the screen's corner.
    ASSERT_TRUE(spinDeleting([] { // a window closed by an earlier test is gone
        // A settings window that still exists would be returned by the opening call below, at the
        // place it was given earlier.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SettingsWindow*>(w)) return false;
        return true;
    }));
    SettingsRig rig;
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    // Off the screen's middle (the test screen may be small), with room for the settings.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // 780 is 200 + 580 and 600 is 120 + 480, the far edges of the main window placed below. On a
    // smaller screen the settings could be pushed off its centre.
    ASSERT_GE(available.width(), 780);
    ASSERT_GE(available.height(), 600);
    main.setGeometry(available.x() + 200, available.y() + 120, 580, 480);
    // The widget counts as shown for Qt without appearing on the display.
    main.setAttribute(Qt::WA_DontShowOnScreen);
    main.show();
    SettingsWindow* window = openSettingsWindow(rig.env(), nullptr);
    // QRect::center works in whole pixels, so the two centres may differ by rounding.
    EXPECT_NEAR(window->geometry().center().x(), main.geometry().center().x(), 2);
    EXPECT_NEAR(window->geometry().center().y(), main.geometry().center().y(), 2);
    window->close();
    // The window works on this rig, so it has to be gone before the rig is destroyed at the end of
    // the test.
    ASSERT_TRUE(spinDeleting([&] { return QApplication::topLevelWidgets().indexOf(window) < 0; }));
}
