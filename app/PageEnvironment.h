#pragma once

// What every page of the main window is made with: the live state, the navigation state, the
// settings, the theme the kit draws with and the pool that runs blocking work (tool runs,
// probes, history loads). The app hands in its own; tests and the gallery hand in theirs (a
// Monitor holding a fixed snapshot, settings over a store in memory). Pages keep the
// references.

namespace vellicor {

class AppState;
class Monitor;
class Prefs;
class ThemeSource;
class WorkPool;

struct PageEnvironment {
    Monitor& monitor;
    AppState& app;
    Prefs& prefs;
    ThemeSource& theme;
    WorkPool& work;
};

} // namespace vellicor
