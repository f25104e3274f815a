/*
 * Checks the state behind the main window: which page and app are selected, what is being
 * inspected, and how the window is brought up. Counters connected to the signals tell a real
 * change from a repeated value. A callback given to setOpenMainWindow counts requests for a new
 * window and makes none, so the tests can tell opening from restoring.
 */
#include "app/AppState.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace vellicor;

TEST(SidebarItem, FourteenPagesInOrderByExactRawValue) {
    std::string order;
    for (SidebarItem item : allSidebarItems) {
        order += std::string(rawValue(item)) + " ";
        // Each page must survive the trip to its raw text and back, and the names must match
        // exactly, case included.
        EXPECT_EQ(sidebarItemFromRaw(rawValue(item)), item);
    }
    EXPECT_EQ(order, "overview apps cpu memory disk network gpu battery sensors developer agents "
                     "history diagnose cleanup ");
    EXPECT_EQ(sidebarItemFromRaw("diagnose"), SidebarItem::diagnose);
    EXPECT_FALSE(sidebarItemFromRaw("Diagnose"));
    EXPECT_FALSE(sidebarItemFromRaw(""));
}

TEST(AppState, ShowNotifiesOnlyRealChangesAndAlwaysBringsTheWindowForward) {
    AppState state;
    int sidebarChanges = 0, appChanges = 0, opened = 0;
    QObject::connect(&state, &AppState::sidebarChanged, [&] { ++sidebarChanges; });
    QObject::connect(&state, &AppState::selectedAppChanged, [&] { ++appChanges; });
    state.setOpenMainWindow([&] { ++opened; });

    state.setSidebar(SidebarItem::cpu);
    state.setSelectedApp("/usr/share/applications/firefox.desktop");
    // The setup above has already fired both signals, so the counts start again from zero here.
    sidebarChanges = appChanges = 0;

    state.show(SidebarItem::cpu); // same page, no app: nothing changes, yet the window opens
    EXPECT_EQ(sidebarChanges, 0);
    // Calling show without an app leaves the earlier selection alone; it doesn't clear it.
    EXPECT_EQ(state.selectedApp(), "/usr/share/applications/firefox.desktop");
    EXPECT_EQ(opened, 1);

    state.show(SidebarItem::apps, "pid:42");
    // The repeat adds nothing to either signal count but still asks for the window, which takes
    // opened from 1 to 3.
    state.show(SidebarItem::apps, "pid:42");
    EXPECT_EQ(sidebarChanges, 1);
    EXPECT_EQ(appChanges, 1);
    EXPECT_EQ(state.sidebar(), SidebarItem::apps);
    EXPECT_EQ(state.selectedApp(), "pid:42");
    EXPECT_EQ(opened, 3);
}

TEST(AppState, BringsAnExistingMainWindowForwardInsteadOfOpeningAnother) {
    AppState state;
    int opened = 0;
    state.bringMainWindowToFront(); // nothing recorded, no window: nothing happens

    QWidget settings;
    settings.setObjectName("settings");
    settings.show();
    state.setOpenMainWindow([&] { ++opened; });
    state.bringMainWindowToFront(); // only windows named "main…" count
    EXPECT_EQ(opened, 1);

    // A hidden main window (one closed and about to be deleted) does not count either.
    QWidget main;
    main.setObjectName("main-1");
    main.show();
    main.hide();
    state.bringMainWindowToFront();
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(main.isVisible());

    // One on screen, minimised, is restored instead of opening another.
    main.showMinimized();
    state.bringMainWindowToFront();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(main.isVisible());
    // Being visible isn't enough, since a minimised Qt window also counts as visible.
    EXPECT_FALSE(main.isMinimized());
}

TEST(AppState, OtherObservedFieldsSignalOnlyOnChange) {
    AppState state;
    int inspecting = 0, onboarding = 0;
    QObject::connect(&state, &AppState::inspectingChanged, [&] { ++inspecting; });
    QObject::connect(&state, &AppState::showOnboardingChanged, [&] { ++onboarding; });
    for (int i = 0; i < 2; ++i) {
        state.setInspecting(1234);
        state.setShowOnboarding(true);
    }
    state.setInspecting(std::nullopt);
    // One signal for 1234, none for its repeat, and one for going back to no value.
    EXPECT_EQ(inspecting, 2);
    EXPECT_EQ(onboarding, 1);
}
