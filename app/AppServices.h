#pragma once

// The app's object graph in one place. The sampling core's services know nothing of the
// shell: they publish (the Monitor's `published`, the settings' effects, the alert engine's
// `showApp`) and this file connects what they publish to the tray items, the navigation state,
// the taskbar policy and the kit's theme. It also fixes the order the shared instances are
// made in: settings first, then the histories, the alert engine and the Monitor, then the
// shell's own.

namespace vellicor {

class ThemeSource;

class AppServices {
public:
    // Makes every shared service and wires them together; effective once. Sampling does not
    // start here: the start-up sequence starts it.
    static void build();

    // The theme the kit draws with, kept in step with the "theme" setting.
    static ThemeSource& theme();
};

} // namespace vellicor
