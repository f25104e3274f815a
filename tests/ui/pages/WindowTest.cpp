// The main window as a user meets it: the page switch and its transition, the detail-page
// frame, the pane's outline, the digit shortcuts and the title, closing and reopening through
// the navigation state, the two sheets, and the colours the theme gives the window.

#include "app/ColorSchemeFollower.h"
#include "app/MenuCommands.h"
#include "fakes/FakeDesktopAppearance.h"
#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Palette.h"
#include "ui/kit/ThemedBackground.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/DetailPage.h"
#include "ui/pages/MainWindow.h"
#include "ui/pages/RailRow.h"
#include "ui/pages/SidebarRail.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// A window with the whole scene: menus, colours from a desktop the test controls.
struct WindowRig : PageRig {
    // The order of these members matters: the follower takes the desktop, and the scene takes the
    // addresses of the follower and the commands. Each has to be built before what uses it and
    // outlive it.
    FakeDesktopAppearance desktop;
    ColorSchemeFollower follower{theme, desktop};
    MenuCommands commands{app, *fixed};
    MainScene scene{.env = env(),
                    .makers = defaultPageMakers(),
                    .commands = &commands,
                    .colorScheme = &follower};

    // A destructor's body runs before the members are destroyed, so the windows go while the
    // commands and the colour follower they use still exist. This also keeps a window from one
    // test out of the next test's mainWindows().
    ~WindowRig() {
        for (QWidget* w : AppState::mainWindows())
            delete w;
    }

    // Waits until the window is both exposed and active, since shortcuts work only in an active
    // window. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    MainWindow* open() {
        MainWindow* window = openMainWindow(scene);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
};

QString headerTitle(QWidget* page) {
    // Null for a page that is not a DetailPage, which then gives an empty title.
    auto* detail = qobject_cast<DetailPage*>(page);
    return detail ? detail->header()->titleView()->text() : QString();
}

} // namespace

TEST(ContentView, MakesThePageAnewOnEveryVisitWithAShortTransition) {
    PageRig rig;
    ContentView view(rig.env(), defaultPageMakers());
    view.resize(1220, 820);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QStringList titles;
    // Connected after the view has made its first page, so the list holds later changes only.
    QObject::connect(&view, &ContentView::titleChanged, [&](const QString& t) { titles << t; });

    // A guarded pointer, so that the deletion of the first page can be seen further down.
    QPointer<QWidget> overview = view.page();
    EXPECT_EQ(overview->objectName(), "overview");
    rig.app.setSidebar(SidebarItem::sensors);
    // The transition starts inside setSidebar, and view.page() is already the new page while it
    // runs.
    EXPECT_TRUE(view.transitionRunning());
    EXPECT_EQ(headerTitle(view.page()), "Temperatures & Fans");
    EXPECT_EQ(view.page()->y(), int(ContentView::slide)) << "the new page starts 6 points low";
    ASSERT_TRUE(spinUntil([&] { return !view.transitionRunning(); }));
    // Objects given to deleteLater wait for a DeferredDelete event, and processing events by hand
    // does not reliably deliver it. Sending it here makes the check below independent of the event
    // loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overview.isNull()) << "the old page is gone";
    EXPECT_EQ(view.page()->y(), 0);
    EXPECT_EQ(view.page()->graphicsEffect(), nullptr) << "at rest the page draws directly";
    // One change of page gives exactly one title, with none repeated when the transition ends.
    EXPECT_EQ(titles, QStringList{"Temperatures & Fans"});

    // The same page again changes nothing; another visit makes a new page.
    QWidget* sensors = view.page();
    rig.app.setSidebar(SidebarItem::sensors);
    EXPECT_FALSE(view.transitionRunning());
    EXPECT_EQ(view.page(), sensors);
    // Two changes in a row: the second must take over from the running transition and still end on
    // the last page asked for.
    rig.app.setSidebar(SidebarItem::overview);
    rig.app.setSidebar(SidebarItem::sensors); // while the first change still runs
    ASSERT_TRUE(spinUntil([&] { return !view.transitionRunning(); }));
    EXPECT_NE(view.page(), sensors);
    EXPECT_EQ(headerTitle(view.page()), "Temperatures & Fans");
    EXPECT_EQ(view.title(), "Temperatures & Fans");
}

TEST(ContentView, PaneHasRoundedLeadingCornersOnTheThemesBackground) {
    struct Case {
        AppTheme theme;
        Appearance appearance;
    };
    // Two themes with a background of their own, one light and one dark, and the system theme,
    // which takes its colours from the palette.
    for (const Case c :
         {Case{AppTheme::paper, Appearance::light}, Case{AppTheme::midnight, Appearance::dark},
          Case{AppTheme::system, Appearance::dark}}) {
        SCOPED_TRACE(int(c.theme));
        PageRig rig;
        rig.theme.setTheme(c.theme);
        ContentView view(rig.env(), defaultPageMakers());
        // At scale 1 an image pixel is one point, so widget coordinates can be used to pick
        // pixels.
        const QImage image = render(view, {1220, 820}, 1, c.appearance);
        const QPalette palette = appearancePalette(c.appearance);
        const QColor page = themedBackgroundColor(c.theme, palette);
        // Behind the pages: the page's own colour a little towards the text, as the
        // desktop's colour behind pages is to its window colour.
        const QColor under = themedUnderPageColor(c.theme, palette);
        if (c.theme == AppTheme::system) {
            EXPECT_EQ(under, Palette::underPageBackground(palette));
        }
        // The pane begins where the rail ends; the points below are measured from this edge.
        const int x = view.detailPane()->x();
        EXPECT_EQ(x, SidebarRail::railWidth);
        // One point in from the edge lies outside the corner's curve, so the colour behind shows
        // there. 818 is the matching point at the bottom of a view 820 high.
        EXPECT_TRUE(near(pixel(image, {x + 1.0, 1}), under)) << "top-leading corner is cut";
        EXPECT_TRUE(near(pixel(image, {x + 1.0, 818}), under)) << "bottom-leading corner is cut";
        EXPECT_TRUE(near(pixel(image, {1218, 1}), page)) << "trailing corners are square";
        EXPECT_TRUE(near(pixel(image, {x + 8.0, 500}), page)) << "in the page's margin";
        EXPECT_TRUE(near(pixel(image, {5, 400}), under))
            << "the rail shows the colour behind pages";
        // The two colours must differ by more than this tolerance, or the checks above could not
        // tell the pane from what is behind it.
        EXPECT_FALSE(near(under, page, 6)) << "the page stands out of it";
    }
    // Midnight's rail is navy like its page, not the desktop's grey.
    const QColor rail =
        themedUnderPageColor(AppTheme::midnight, appearancePalette(Appearance::dark));
    // In a grey, red and blue are equal; a clear lead of blue shows the tint.
    EXPECT_GT(rail.blueF(), rail.redF() + 0.05);
}

TEST(DetailPage, HeaderFromTheShownPageAndContentThatScrollsWithIt) {
    PageRig rig;
    // Set before the page is made, because the header takes its title and subtitle from the page
    // shown at that time.
    rig.app.setSidebar(SidebarItem::developer);
    auto* narrow = new QWidget;
    // Far taller than the page's 600 points, so there is something to scroll, and too narrow to
    // fill the column.
    narrow->setFixedSize(200, 2000);
    DetailPage page(rig.app, narrow);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    EXPECT_EQ(page.header()->titleView()->text(), "Developer");
    EXPECT_EQ(page.header()->subtitleView()->text(), "Dev servers, ports, Docker and Homebrew.");
    // Measured in the scrolled widget and not in the viewport, so the position does not depend on
    // scrolling.
    const QPoint origin = narrow->mapTo(page.widget(), QPoint(0, 0));
    EXPECT_EQ(origin.x(), DetailPage::margin) << "narrow content stays at the leading edge";
    // QRect::bottom() is the last row inside the rectangle, one less than y + height, hence the +
    // 1.
    EXPECT_EQ(origin.y(), page.header()->geometry().bottom() + 1 + DetailPage::spacing);
    EXPECT_EQ(page.header()->y(), DetailPage::margin);

    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    EXPECT_LT(page.header()->mapTo(&page, QPoint(0, 0)).y(), 0) << "the header is not pinned";

    // Wide content takes the column's width.
    auto* wide = new QWidget;
    wide->setMinimumHeight(50);
    page.setContent(wide);
    // Layouts are redone through posted events, so the new content has its width only after these
    // have run.
    QApplication::processEvents();
    EXPECT_EQ(wide->width(), page.viewport()->width() - 2 * DetailPage::margin);
}

TEST(MainWindow, OpensAsTheSceneSaysAndDigitsChangeThePageAndTitle) {
    WindowRig rig;
    MainWindow* window = rig.open();
    EXPECT_EQ(window->objectName(), "main");
    EXPECT_EQ(window->windowTitle(), "Overview");
    EXPECT_EQ(window->content()->minimumSize(), QSize(980, 620));
    EXPECT_EQ(window->content()->size(), QSize(1220, 820));
    // A second call hands back the window that is open instead of making another.
    EXPECT_EQ(openMainWindow(rig.scene), window) << "one main window at most";

    const char* titles[] = {
        "Overview",           "Apps", "CPU", "Memory", "Disk", "Network", "GPU", "Battery & Power",
        "Temperatures & Fans"};
    // Counts down so that each press changes the page; the window opens on the overview, where
    // Ctrl+1 would change nothing. It also ends on the overview, which the Ctrl+0 check below
    // relies on.
    for (int digit = 9; digit >= 1; --digit) {
        QTest::keyClick(window, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        // Digits count from 1 and the items from 0: Ctrl+9 is item 8, Temperatures & Fans.
        // Reordering the items moves the shortcuts with them.
        EXPECT_EQ(rig.app.sidebar(), allSidebarItems[std::size_t(digit - 1)]) << digit;
        EXPECT_EQ(window->windowTitle(), titles[digit - 1]);
    }
    QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::overview) << "no page on Ctrl+0";

    // These two pages lie beyond the nine digits and have letter shortcuts of their own.
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->windowTitle(), "Why Is It Slow?");
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->windowTitle(), "Dev Cleanup");
}

TEST(MainWindow, ClosingDeletesItAndShowReopensItOnTheAskedPage) {
    WindowRig rig;
    rig.app.bringMainWindowToFront(); // never shown: nothing to open it with
    EXPECT_TRUE(AppState::mainWindows().isEmpty());

    QPointer<MainWindow> window = rig.open();
    window->close();
    // The deletion may come only after close() has returned, so the test runs events until the
    // guarded pointer is null.
    ASSERT_TRUE(spinUntil([&] { return window.isNull(); })) << "closing deletes the window";
    EXPECT_TRUE(AppState::mainWindows().isEmpty());

    // A digit while the window is closed only changes the page.
    rig.commands.pageActions()[2]->trigger();
    EXPECT_EQ(rig.app.sidebar(), SidebarItem::cpu);
    EXPECT_TRUE(AppState::mainWindows().isEmpty());

    // "Why Is It Slow?" from anywhere opens it again on that page.
    rig.app.show(SidebarItem::diagnose);
    const auto windows = AppState::mainWindows();
    // Has to stop the test when it fails, as first() on an empty list is not allowed.
    ASSERT_EQ(windows.size(), 1);
    auto* reopened = qobject_cast<MainWindow*>(windows.first());
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->isVisible());
    EXPECT_EQ(reopened->windowTitle(), "Why Is It Slow?");
    EXPECT_EQ(headerTitle(reopened->content()->page()), "Why Is It Slow?");

    // Brought forward again, it stays the one window.
    rig.app.show(SidebarItem::cpu);
    EXPECT_EQ(AppState::mainWindows().size(), 1);
    EXPECT_EQ(reopened->windowTitle(), "CPU");
}

TEST(MainWindow, OpensAgainAtTheSizeItWasClosedAt) {
    WindowRig rig;
    QPointer<MainWindow> window = rig.open();
    const QSize first = window->size();
    // Smaller than the opening size but above the minimum: content of 1220 by 820 becomes 1060 by
    // 710, with 980 by 620 as the limit. Anything below that would be held back and never reach
    // the chosen size.
    const QSize chosen = first - QSize(160, 110);
    window->resize(chosen);
    // The window system may apply a resize later, so the test waits for it before closing.
    ASSERT_TRUE(spinUntil([&] { return window->size() == chosen; }));
    window->close();
    ASSERT_TRUE(spinUntil([&] { return window.isNull(); }));

    window = rig.open();
    EXPECT_EQ(window->size(), chosen) << "the size is kept for the rest of the run";
    // Left as the next test expects it.
    window->resize(first);
    ASSERT_TRUE(spinUntil([&] { return window->size() == first; }));
    // The size is kept at closing, so this close is what puts the first size back for later
    // windows.
    window->close();
    ASSERT_TRUE(spinUntil([&] { return window.isNull(); }));
}

TEST(MainWindow, SheetsFollowTheNavigationStateBothWays) {
    WindowRig rig;
    rig.scene.makers.inspector = [](std::int32_t pid, const PageEnvironment&) -> QWidget* {
        return new QLabel(QString::number(pid));
    };
    rig.scene.makers.onboarding = [](const PageEnvironment&) -> QWidget* {
        return new QLabel(QStringLiteral("Welcome"));
    };
    // The flag is set while there is no window; opening one must look at the current state and not
    // only at later changes.
    rig.app.setShowOnboarding(true); // due at launch
    MainWindow* window = rig.open();
    ContentView* view = window->content();

    ASSERT_TRUE(view->onboardingSheet());
    EXPECT_TRUE(view->onboardingSheet()->isVisible());
    EXPECT_TRUE(view->onboardingSheet()->findChild<QLabel*>());
    // Rejecting is what closing the dialog does. The flag has to follow, or the state would still
    // say that the sheet is open.
    view->onboardingSheet()->reject();
    EXPECT_FALSE(rig.app.showOnboarding()) << "closing the sheet clears the flag";

    rig.app.setInspecting(42);
    QPointer<QDialog> sheet = view->inspectorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>()->text(), "42");
    // The open sheet stays and only its content is replaced, so the dialog does not close and open
    // again.
    rig.app.setInspecting(43); // another inspect action while it is open
    EXPECT_EQ(view->inspectorSheet(), sheet.data());
    QApplication::processEvents();
    // Exactly one label: the one for process 42 must be gone, not just covered by the new one.
    ASSERT_EQ(sheet->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(sheet->findChild<QLabel*>()->text(), "43");
    sheet->reject();
    // Cleared by closing the sheet, so asking for 43 again below counts as a change and opens a
    // new one.
    EXPECT_EQ(rig.app.inspecting(), std::nullopt);

    rig.app.setInspecting(43); // the same process again: a fresh sheet
    ASSERT_TRUE(view->inspectorSheet());
    EXPECT_NE(view->inspectorSheet(), sheet.data());
    // The other direction: clearing the state closes the sheet. This may take a few events, hence
    // the wait.
    rig.app.setInspecting(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return !view->inspectorSheet(); }));
}

TEST(MainWindow, TheThemeSetsTheSchemeAndTintAtOnce) {
    WindowRig rig;
    // Set before the window opens, as the starting state of the desktop; later changes go through
    // set(), which the follower reacts to.
    rig.desktop.preference = ColorSchemePreference::dark;
    rig.theme.setTheme(AppTheme::paper);
    MainWindow* window = rig.open();
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::light)
        << "paper is light on a dark desktop";
    EXPECT_EQ(window->palette().color(QPalette::Highlight), toColor(accentColor(AppTheme::paper)));
    // A widget deep inside the window, to show that the scheme reaches the children and not just
    // the window.
    RailRow* row = window->content()->rail()->row(SidebarItem::cpu);
    EXPECT_EQ(appearanceOf(row->palette()), Appearance::light);

    rig.theme.setTheme(AppTheme::terminal);
    EXPECT_EQ(appearanceOf(row->palette()), Appearance::dark) << "the open window recolours";
    EXPECT_EQ(window->palette().color(QPalette::Highlight),
              toColor(accentColor(AppTheme::terminal)));

    rig.theme.setTheme(AppTheme::system);
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::dark);
    rig.desktop.set(ColorSchemePreference::light);
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::light) << "system follows the desktop";

    // A desktop without a stated preference: its palette decides, also when it changes.
    rig.desktop.set(ColorSchemePreference::none);
    // The application palette is shared by all tests in the process, so it is saved here and put
    // back at the end.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(appearancePalette(Appearance::dark));
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::dark);
    QApplication::setPalette(appearancePalette(Appearance::light));
    EXPECT_EQ(appearanceOf(window->palette()), Appearance::light);
    QApplication::setPalette(before);
}

TEST(MainWindow, MenusOpenInTheColoursOfTheirWindow) {
    WindowRig rig;
    rig.desktop.preference = ColorSchemePreference::light;
    rig.theme.setTheme(AppTheme::midnight);
    MainWindow* window = rig.open();
    // A context menu of something in the window, as the Apps table's is.
    RailRow* row = window->content()->rail()->row(SidebarItem::cpu);
    // The row is the menu's parent, so the menu belongs to this window and is deleted with it.
    auto* menu = new QMenu(row);
    menu->addAction(QStringLiteral("Quit Something"));
    // Opens the menu with popup, which returns at once where exec would block, and reads a pixel
    // in the middle near the bottom edge, below the text. Hiding it afterwards makes the next call
    // a real reopening.
    auto shownBackground = [&] {
        menu->popup(window->mapToGlobal(QPoint(300, 200)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QImage image = menu->grab().toImage();
        const QColor colour = image.pixelColor(image.width() / 2, image.height() - 2);
        menu->hide();
        return colour;
    };

    const QColor dark = shownBackground();
    EXPECT_EQ(appearanceOf(menu->palette()), Appearance::dark);
    // The very colour of the window, not merely a dark one: the theme's tint has to reach the menu
    // too.
    EXPECT_EQ(menu->palette().color(QPalette::Window), window->palette().color(QPalette::Window));
    // Lightness runs from 0 to 255. The limits 90 and 180 lie far apart, so a middle grey passes
    // neither check.
    EXPECT_LT(dark.lightness(), 90) << "a light menu on a dark theme";

    rig.theme.setTheme(AppTheme::paper); // the same menu opened again after a change of theme
    const QColor light = shownBackground();
    EXPECT_EQ(appearanceOf(menu->palette()), Appearance::light);
    EXPECT_GT(light.lightness(), 180);
}
