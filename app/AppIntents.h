#pragma once

// The three actions the app offers to desktop automation, published on the session bus: a
// one-line summary of the machine's vitals, the busiest app, and opening the main window.
// They read what the Monitor last published and never sample on their own; before the first
// sample they read the empty snapshot. None can fail.

#include "model/Snapshot.h"
#include "platform/DesktopActions.h"

#include <string>
#include <string_view>

namespace vellicor {

class AppState;
class Monitor;

// "CPU 23%, memory 12.4 GB of 16.0 GB (pressure normal), network down 1.2 MB/s, up 45.0 KB/s",
// then ", battery 87%" with a battery and ", CPU 52°C" with a processor temperature.
std::string vitalsLine(const Snapshot& snapshot);

struct GetVitalsIntent {
    static constexpr std::string_view title = "Get Computer Vitals";
    // The vitals line, as the value and as the dialog.
    static ActionAnswer perform(const Monitor& monitor);
};

struct TopAppIntent {
    static constexpr std::string_view title = "Which App Is Busiest";
    // The busiest app by CPU: its name, and "NAME is using 142% CPU and 3.4 GB of memory.";
    // with no apps, "Nothing" and "Nothing is busy right now.".
    static ActionAnswer perform(const Monitor& monitor);
};

struct OpenTavryIntent {
    static constexpr std::string_view title = "Open Vellicor";
    // Brings the main window forward, or opens it again.
    static void perform(AppState& state);
};

struct TavryShortcuts {
    // Publishes the three actions as GetVitals, TopApp and Open. False when they cannot be
    // reached (no session bus).
    static bool publish(DesktopActions& actions, const Monitor& monitor, AppState& state);
};

} // namespace vellicor
