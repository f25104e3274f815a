#pragma once

// The app's object graph in one place. The sampling core's services know nothing of the
// shell: they publish (the Monitor's `published`, the settings' effects, the alert engine's
// `showApp`) and this file connects what they publish to the tray items, the navigation state,
// the taskbar policy and the kit's theme. It also fixes the order the shared instances are
// made in: settings first, then the histories, the alert engine and the Monitor, then the
// shell's own.

namespace vellicor {

class AppDelegate;
class ColorSchemeFollower;
class MenuCommands;
class ThemeSource;
struct SettingsEnvironment;

class AppServices {
public:
    // Makes every shared service and wires them together; effective once. Sampling does not
    // start here: the start-up sequence starts it.
    static void build();

    // The theme the kit draws with, kept in step with the "theme" setting.
    static ThemeSource& theme();

    // The menu commands every window's menu bar shows.
    static MenuCommands& commands();

    // The main window's light or dark scheme and tint, from the theme and the desktop's
    // preference (asked of the desktop portal on the session bus, on first use).
    static ColorSchemeFollower& colorScheme();

    // What the settings window works with: the shared services, this copy's login item, its
    // command link and its MCP client texts.
    static const SettingsEnvironment& settings();

    // The start-up sequence and the app's answers to the desktop, over the shared services,
    // this machine's single-instance line, the session bus and the user's install place.
    static AppDelegate& delegate();
};

} // namespace vellicor
