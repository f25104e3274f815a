#pragma once

// What every page of the main window is made with: the shared live state, the navigation
// state, the settings and the theme the kit draws with. The app hands in its shared instances;
// tests and the gallery hand in their own (a Monitor holding a fixed snapshot, settings over
// a store in memory). Pages keep the references and never reach for the shared instances
// themselves.

namespace vellicor {

class AppState;
class Monitor;
class Prefs;
class ThemeSource;

struct PageEnvironment {
    Monitor& monitor;
    AppState& app;
    Prefs& prefs;
    ThemeSource& theme;
};

} // namespace vellicor
