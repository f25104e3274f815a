// The names and colours of the pages and metrics, the menu commands, the window opener and
// the rule that picks the main window's light or dark scheme.

#include "app/AppState.h"
#include "app/ColorSchemeFollower.h"
#include "app/MenuCommands.h"
#include "app/MenuMetricTint.h"
#include "app/WindowOpener.h"
#include "fakes/FakeDesktopAppearance.h"
#include "support/FixedMonitor.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemeSource.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Separators appear as "-" so that a menu's grouping is compared along with its texts.
QStringList texts(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Leaves separators out but keeps an empty string for an item without a shortcut, so positions
// match the items and not the indexes of actions(). Portable text gives the same spelling on every
// platform and in every language.
QStringList shortcuts(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->shortcut().toString(QKeySequence::PortableText);
    return out;
}

} // namespace

TEST(SidebarItem, TitlesShortTitlesSubtitlesSymbolsAndTints) {
    EXPECT_EQ(title(SidebarItem::battery), "Battery & Power");
    EXPECT_EQ(shortTitle(SidebarItem::battery), "Battery");
    EXPECT_EQ(title(SidebarItem::sensors), "Temperatures & Fans");
    EXPECT_EQ(subtitle(SidebarItem::sensors), "Temperature sensors, fans and throttling.");
    EXPECT_EQ(symbol(SidebarItem::sensors), "thermometer.medium");
    EXPECT_EQ(tint(SidebarItem::sensors), Palette::orange());
    EXPECT_EQ(title(SidebarItem::diagnose), "Why Is It Slow?");
    EXPECT_EQ(shortTitle(SidebarItem::diagnose), "Why Slow?");
    EXPECT_EQ(subtitle(SidebarItem::memory),
              "What's using memory, and whether the computer is short.");
    EXPECT_EQ(title(SidebarItem::agents), "Coding Agents");
    EXPECT_EQ(shortTitle(SidebarItem::agents), "Agents");
    // Two pages share one symbol on purpose of the table, so symbols cannot be used to tell pages
    // apart.
    EXPECT_EQ(symbol(SidebarItem::agents), symbol(SidebarItem::cleanup));
    EXPECT_EQ(tint(SidebarItem::apps), QColor::fromRgbF(0.95f, 0.55f, 0.15f));
    EXPECT_EQ(tint(SidebarItem::overview), Palette::mint());
    EXPECT_EQ(tint(SidebarItem::cleanup), Palette::cyan());
    // Runs over the whole page list, so a page added without one of its texts or with an invalid
    // colour fails here, and the message names it by its raw value.
    for (SidebarItem item : allSidebarItems) {
        EXPECT_FALSE(title(item).isEmpty() || shortTitle(item).isEmpty() ||
                     subtitle(item).isEmpty() || symbol(item).isEmpty())
            << rawValue(item);
        EXPECT_TRUE(tint(item).isValid());
    }
}

TEST(MenuMetricTint, EachMetricInItsPagesColourWithOneOrangeForSensors) {
    // tint is overloaded for metrics and pages; comparing the two keeps a metric's colour tied to
    // its page without repeating the colour here.
    EXPECT_EQ(tint(MenuMetric::cpu), tint(SidebarItem::cpu));
    EXPECT_EQ(tint(MenuMetric::memory), tint(SidebarItem::memory));
    EXPECT_EQ(tint(MenuMetric::gpu), tint(SidebarItem::gpu));
    EXPECT_EQ(tint(MenuMetric::network), tint(SidebarItem::network));
    EXPECT_EQ(tint(MenuMetric::disk), tint(SidebarItem::disk));
    EXPECT_EQ(tint(MenuMetric::battery), tint(SidebarItem::battery));
    EXPECT_EQ(tint(MenuMetric::temperature), Palette::orange());
    // Both metrics belong to the sensors page, so they share one colour as well.
    EXPECT_EQ(tint(MenuMetric::fans), tint(MenuMetric::temperature));
}

TEST(MenuCommands, MenusItemsAndShortcuts) {
    FixedMonitor monitor;
    AppState state;
    MenuCommands commands(state, *monitor);
    QWidget window;
    QMenuBar bar;
    commands.fill(bar, window);

    QStringList menus;
    for (QAction* a : bar.actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Vellicor", "&File", "&View", "&Window"}));
    // Indexes follow the order checked just above: 0 is the app menu, 1 File, 2 View and 3 Window.
    const auto menu = [&](int i) { return bar.actions()[i]->menu(); };
    EXPECT_EQ(texts(menu(0)),
              (QStringList{"Check for Updates…", "-", "Settings…", "-", "Quit Vellicor"}));
    // Three entries for five lines of menu: the two separators are skipped, and the leading empty
    // string is "Check for Updates…", which has no shortcut.
    EXPECT_EQ(shortcuts(menu(0)), (QStringList{"", "Ctrl+,", "Ctrl+Q"}));
    EXPECT_EQ(texts(menu(1)), (QStringList{"Refresh Now", "Why Is My Computer Slow?", "Dev Cleanup",
                                           "-", "Close Window"}));
    EXPECT_EQ(shortcuts(menu(1)),
              (QStringList{"Ctrl+R", "Ctrl+Shift+D", "Ctrl+Shift+K", "Ctrl+W"}));
    // This also fixes the number of items: a tenth page would add an entry, empty or not, and
    // break the comparison.
    EXPECT_EQ(shortcuts(menu(2)), (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5",
                                               "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9"}));
    // Index 8 is the ninth page, the one on Ctrl+9. The title holds a single "&", doubled here so
    // that Qt draws it.
    EXPECT_EQ(menu(2)->actions()[8]->text(), "Temperatures && Fans");
    for (QAction* a : menu(2)->actions()) {
        // A title with "&" shows it and gives no page an Alt accelerator.
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
    }
    EXPECT_EQ(texts(menu(3)), (QStringList{"Minimize", "-", "Vellicor"}));
}

TEST(MenuCommands, DigitsOnlyChangeThePageWhileFileItemsBringTheWindow) {
    FixedMonitor monitor;
    AppState state;
    int opened = 0;
    // Stands in for opening the window, so the count tells which commands ask for it and which
    // only change the page.
    state.setOpenMainWindow([&] { ++opened; });
    MenuCommands commands(state, *monitor);

    // Page actions count from 0, so index 2 is the command on Ctrl+3.
    commands.pageActions()[2]->trigger();
    EXPECT_EQ(state.sidebar(), SidebarItem::cpu);
    commands.pageActions()[8]->trigger();
    EXPECT_EQ(state.sidebar(), SidebarItem::sensors);
    // Checked before the File items are used; from here on each of them must raise the count by
    // exactly one.
    EXPECT_EQ(opened, 0);

    commands.diagnoseAction()->trigger();
    EXPECT_EQ(state.sidebar(), SidebarItem::diagnose);
    EXPECT_EQ(opened, 1);
    commands.cleanupAction()->trigger();
    EXPECT_EQ(state.sidebar(), SidebarItem::cleanup);
    EXPECT_EQ(opened, 2);
}

TEST(MenuCommands, SettingsWaitForTheirWindowAndRefreshTakesOneSample) {
    FixedMonitor monitor;
    AppState state;
    MenuCommands commands(state, *monitor);
    // Without an opener the command has nothing to call, so it stays disabled until
    // setOpenSettings provides one.
    EXPECT_FALSE(commands.settingsAction()->isEnabled());
    int opened = 0;
    commands.setOpenSettings([&] { ++opened; });
    EXPECT_TRUE(commands.settingsAction()->isEnabled());
    commands.settingsAction()->trigger();
    EXPECT_EQ(opened, 1);

    int samples = 0;
    // Connected before the first trigger, so a sample cannot be missed however soon it arrives.
    QObject::connect(monitor.monitor.get(), &Monitor::snapshotChanged, [&] { ++samples; });
    commands.refreshAction()->trigger();
    // Shows that the sample is still running when trigger returns, which the next line needs:
    // otherwise the second refresh would start a sample of its own.
    EXPECT_TRUE(monitor->busy());
    commands.refreshAction()->trigger(); // in flight: dropped
    QElapsedTimer clock;
    clock.start();
    // Events have to be processed here for the sample to finish, as no event loop is running in
    // the test. The limit of five seconds turns a hang into a failed count.
    while (monitor->busy() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(samples, 1);
}

TEST(WindowOpener, RecordsHowToOpenTheWindowEachTimeItShows) {
    AppState state;
    int opened = 0;
    auto window = std::make_unique<QWidget>();
    new WindowOpener(
        state, [&] { ++opened; }, window.get());
    // openMainWindow() hands back the stored action, which is empty until the window has been
    // shown; creating the opener alone records nothing.
    EXPECT_FALSE(state.openMainWindow()) << "nothing before the window shows";
    window->show();
    // Only tests that an action is there. It has not run yet, so the count of 1 at the end comes
    // from bringMainWindowToFront alone.
    ASSERT_TRUE(state.openMainWindow());
    window.reset(); // the recorded action outlives the window
    state.bringMainWindowToFront();
    EXPECT_EQ(opened, 1);
}

TEST(ColorScheme, ThemesForceTheirSchemeAndSystemFollowsTheDesktop) {
    using P = ColorSchemePreference;
    using A = Appearance;
    // The palette column matters only when the theme is system and the desktop states no
    // preference. In the rows where system meets a stated preference, the palette is set to the
    // opposite, to prove that the preference wins.
    struct Case {
        AppTheme theme;
        P desktop;
        A desktopPalette;
        A expected;
    };
    // The themes with a fixed scheme are paired with a desktop that says the opposite or nothing,
    // so following the desktop by mistake gives the wrong answer.
    const Case cases[] = {
        {AppTheme::paper, P::dark, A::dark, A::light},
        {AppTheme::champagne, P::dark, A::dark, A::light},
        {AppTheme::terminal, P::light, A::light, A::dark},
        {AppTheme::amber, P::none, A::light, A::dark},
        {AppTheme::midnight, P::light, A::light, A::dark},
        {AppTheme::plum, P::light, A::light, A::dark},
        {AppTheme::neon, P::light, A::light, A::dark},
        {AppTheme::system, P::dark, A::light, A::dark},
        {AppTheme::system, P::light, A::dark, A::light},
        {AppTheme::system, P::none, A::dark, A::dark},
        {AppTheme::system, P::none, A::light, A::light},
    };
    // The theme and the preference are printed on failure, since the cases share one expectation
    // line.
    for (const Case& c : cases)
        EXPECT_EQ(
            ColorSchemeFollower::schemeFor(c.theme, c.desktop, appearancePalette(c.desktopPalette)),
            c.expected)
            << rawValue(c.theme) << " " << int(c.desktop);

    // The accent tints the highlight, with text that reads on it.
    const QPalette terminal = ColorSchemeFollower::tinted(Appearance::dark, AppTheme::terminal);
    EXPECT_EQ(terminal.color(QPalette::Highlight), toColor(accentColor(AppTheme::terminal)));
    // The text colour goes with the accent: black on the terminal accent, white on the paper one.
    // A single fixed colour would fail one of the two checks.
    EXPECT_EQ(terminal.color(QPalette::HighlightedText), QColor(Qt::black));
    const QPalette paper = ColorSchemeFollower::tinted(Appearance::light, AppTheme::paper);
    EXPECT_EQ(paper.color(QPalette::HighlightedText), QColor(Qt::white));
}

TEST(ColorScheme, TellsOfEveryChangeOfThemeOrDesktop) {
    ThemeSource theme;
    FakeDesktopAppearance desktop;
    ColorSchemeFollower follower(theme, desktop);
    int changes = 0;
    QObject::connect(&follower, &ColorSchemeFollower::changed, [&] { ++changes; });
    // The first change comes from the desktop and the second from the theme. Paper is light
    // although the desktop is still dark, so the appearance really flips each time and the signal
    // is counted twice.
    desktop.set(ColorSchemePreference::dark);
    EXPECT_EQ(follower.appearance(), Appearance::dark);
    theme.setTheme(AppTheme::paper);
    EXPECT_EQ(follower.appearance(), Appearance::light);
    EXPECT_EQ(changes, 2);
}
