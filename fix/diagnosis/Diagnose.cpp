/*
 * Turns one set of measurements into a list of findings about why the computer may feel slow, each
 * with a severity, a text and buttons. A context is built first, holding the filtered apps, the
 * recent points and the average processor load; the rules then run one after another, each reading
 * the context and adding findings to it. The busy-app averages are worked out once and shared by
 * two rules. The all-clear rule has to run last, because it looks at whether the others found
 * anything, and the list is sorted by severity at the end.
 */
#include "fix/diagnosis/Diagnose.h"

#include "model/Formatters.h"
#include "sampling/ListSorts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

namespace vellicor {

namespace {

using Severity = Finding::Severity;

constexpr double window = 120;                // seconds of recent points
constexpr double minimumSpan = 40;            // seconds of per-app history before apps are named
// Per-app figures are percentages of one core, so 150 means one and a half cores. The machine-wide
// load in `cpuAverage` is a fraction from 0 to 1 instead, and the two must not be compared
// directly.
constexpr double busyAverage = 80;            // percent of one core
constexpr double veryBusyAverage = 150;       // percent of one core
constexpr double heavyWriteRate = 41'943'040; // 40 MiB/s
constexpr std::uint64_t tenGiB = 10'737'418'240;

// A share of the whole machine, written as a whole percentage.
std::string share(double fraction) {
    // Takes a fraction, not a percentage: 0.9 becomes "90%".
    return formatFixed(fraction * 100, 0) + "%";
}

std::string degrees(double celsius) {
    return formatFixed(celsius, 0) + "\u00b0C";
}

// Changes the letters A to Z and leaves other bytes alone, so the result doesn't depend on the
// locale and UTF-8 text stays intact.
std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

// The volume mounted at "/", or null when the snapshot lists none. The pointer leads into the
// snapshot, so it must not outlive it.
const VolumeStats* startupVolume(const Snapshot& snapshot) {
    for (const auto& v : snapshot.disk.volumes)
        if (v.path == "/") return &v;
    return nullptr;
}

// The buttons of a finding, in this order. (Built one by one: GCC 12 takes the copies out of a
// braced list of variants for uninitialised reads.)
template <class... A> std::vector<Finding::Action> buttons(A&&... actions) {
    std::vector<Finding::Action> out;
    out.reserve(sizeof...(actions));
    (out.emplace_back(std::forward<A>(actions)), ...);
    return out;
}

// The kernel's own threads, which the process list gathers into one group under kthreadd
// (pid 2): no app a user can quit or trim, and on Linux always more than sixty of them.
bool isKernelThreads(const AppUsage& app) {
    // Both the id and the name have to match, so another process that happens to have pid 2 is
    // kept as an app.
    return app.id == "pid:2" && app.name == "kthreadd";
}

// What the rules share: the inputs, figures derived from them once, and the findings gathered so
// far. `appsByID` points into `apps`, so `apps` must not be sorted or resized after construction;
// rules that need another order sort a copy. The inputs are held by reference and must outlive the
// context.
struct Context {
    const DiagnosisInputs& in;
    std::vector<AppUsage> apps; // without this app itself and the kernel's threads
    std::map<std::string, const AppUsage*> appsByID; // the first app of each id
    std::vector<MetricPoint> recent;
    double cpuAverage = 0;
    std::vector<Finding> findings;

    explicit Context(const DiagnosisInputs& inputs) : in(inputs) {
        for (const auto& a : in.snapshot.apps)
            if (a.name != "Vellicor" && !isKernelThreads(a)) apps.push_back(a);
        // A second loop, because adding to `apps` may move its elements and would leave earlier
        // pointers dangling. `try_emplace` keeps the first app when an id appears twice.
        for (const auto& a : apps)
            appsByID.try_emplace(a.id, &a);
        // Counted back from the snapshot's own date rather than the current time, so the same
        // inputs give the same findings. A point exactly 120 seconds old is still included.
        const Time from = in.snapshot.date - std::chrono::duration_cast<Time::duration>(
                                                 std::chrono::duration<double>(window));
        for (const auto& p : in.points)
            if (p.date >= from) recent.push_back(p);
        if (recent.empty()) {
            // Without recent points, as with an empty history, the snapshot's momentary load
            // stands in for the average, capped at 1. This also keeps the division below from
            // dividing by zero.
            cpuAverage = std::min(in.snapshot.cpu.user + in.snapshot.cpu.system, 1.0);
        } else {
            double sum = 0;
            for (const auto& p : recent)
                sum += p.cpu;
            cpuAverage = sum / static_cast<double>(recent.size());
        }
    }

    // Null when the id is not among the filtered apps, for instance because the app has ended
    // since its average was taken. Callers have to check.
    const AppUsage* app(const std::string& id) const {
        auto it = appsByID.find(id);
        return it == appsByID.end() ? nullptr : it->second;
    }

    // Goes by the exact name, including upper and lower case. It decides whether a Quit button is
    // offered; the finding itself is added either way.
    static bool mayQuit(const AppUsage& app) { return !neverQuitNames().contains(app.name); }

    void add(std::string id, Severity severity, std::string symbol, std::string title,
             std::string detail, std::vector<Finding::Action> actions = {}) {
        findings.push_back(Finding{std::move(id), severity, std::move(symbol), std::move(title),
                                   std::move(detail), std::move(actions)});
    }
};

// Adds at most one finding: a note about leftover swap while pressure is normal, or a shortage
// while it is raised. Sorting works on a copy, since `appsByID` relies on the order of `c.apps`.
void memoryRule(Context& c) {
    const MemoryStats& m = c.in.snapshot.memory;
    std::vector<AppUsage> byMemory = c.apps;
    sortAppsByMemory(byMemory);
    std::vector<std::string> biggest;
    for (std::size_t i = 0; i < byMemory.size() && i < 3; ++i)
        biggest.push_back(byMemory[i].name + " (" +
                          formatBytes(static_cast<double>(byMemory[i].memory)) + ")");

    // At normal pressure swap is worth a mention just above a quarter of the memory: with 16 GiB
    // fitted, 4 GiB in swap stays quiet and 5 GiB is reported.
    if (m.pressureLevel <= 1) {
        if (static_cast<double>(m.swapUsed) > static_cast<double>(m.total) / 4)
            c.add("swap", Severity::info, "arrow.left.arrow.right",
                  formatBytes(static_cast<double>(m.swapUsed)) + " of memory is in swap",
                  "Memory ran short earlier and the system moved some of it to the disk. Switching "
                  "back to apps that were idle can feel slow for a moment. Quitting apps you "
                  "aren't using, or restarting, clears it.",
                  buttons(Finding::Open{SidebarItem::memory}));
        return;
    }
    // Levels above 1 and below 4 give a warning, 4 and up a critical finding.
    const bool critical = m.pressureLevel >= 4;
    std::vector<Finding::Action> actions;
    // The biggest app alone is considered for quitting. If it is one that must keep running, no
    // Quit button is shown, and the next biggest isn't offered in its place.
    if (!byMemory.empty() && Context::mayQuit(byMemory.front()))
        actions.push_back(Finding::Quit{byMemory.front()});
    actions.push_back(Finding::Open{SidebarItem::memory});
    c.add("memory", critical ? Severity::critical : Severity::warning, "memorychip",
          critical ? "Your computer is out of memory" : "Memory is running short",
          formatBytes(static_cast<double>(m.app + m.wired + m.compressed)) + " of " +
              formatBytes(static_cast<double>(m.total)) + " in use and " +
              formatBytes(static_cast<double>(m.swapUsed)) +
              " swapped to disk, so apps wait while the system shuffles memory. Using the most: " +
              join(biggest, ", ") + ".",
          std::move(actions));
}

// The busy apps' averages, busiest first; also decides whether the processor rule may run.
std::vector<std::pair<std::string, double>> busyAverages(const Context& c) {
    // The ids are not looked up here, so an average counts as busy even when its app is not in the
    // context. Such an entry still takes a place among the three busiest and still holds back the
    // processor rule.
    std::vector<std::pair<std::string, double>> busy;
    for (const auto& [id, average] : c.in.cpuAverages)
        if (average >= busyAverage) busy.emplace_back(id, average);
    sortAveragesDescending(busy);
    return busy;
}

void busyAppsRule(Context& c, const std::vector<std::pair<std::string, double>>& busy) {
    // Averages over a very short history say little, so no app is named until 40 seconds have been
    // gathered.
    if (c.in.span < minimumSpan) return;
    // Only the three busiest are looked at, even when one of them is not named.
    for (std::size_t i = 0; i < busy.size() && i < 3; ++i) {
        const auto& [id, average] = busy[i];
        const AppUsage* app = c.app(id);
        if (!app) continue;
        std::string detail =
            "It has averaged " + formatPercent(average) + " of a core for the last two minutes";
        if (app->pids.size() >= 2)
            detail += " across " + std::to_string(app->pids.size()) + " processes";
        detail += ". If you aren't using it for something heavy right now, it may be stuck.";
        std::vector<Finding::Action> actions;
        if (Context::mayQuit(*app)) actions.push_back(Finding::Quit{*app});
        actions.push_back(Finding::Open{SidebarItem::apps});
        // The app's id is part of the finding's id, so several busy apps give separate findings.
        // An average of 80 up to just under 150 is a warning, and 150 or more is critical.
        c.add("cpu-" + id, average >= veryBusyAverage ? Severity::critical : Severity::warning,
              "flame.fill", app->name + " keeps the CPU busy", std::move(detail),
              std::move(actions));
    }
}

// Covers the case where the whole machine is loaded but no single app stands out, such as many
// apps at 50 percent of a core each. With any busy app this rule stays silent, even if the
// busy-apps rule named none for lack of history.
void processorRule(Context& c, const std::vector<std::pair<std::string, double>>& busy) {
    if (!(c.cpuAverage > 0.85) || !busy.empty()) return;
    std::vector<AppUsage> byCPU = c.apps;
    sortAppsByCPU(byCPU);
    std::vector<std::string> busiest;
    for (std::size_t i = 0; i < byCPU.size() && i < 3; ++i)
        busiest.push_back(byCPU[i].name + " " + formatPercent(byCPU[i].cpu));
    c.add("cpu", Severity::warning, "cpu", "The CPU is maxed out",
          "All cores have been about " + share(c.cpuAverage) +
              " busy. Busiest right now: " + join(busiest, ", ") + ".",
          buttons(Finding::Open{SidebarItem::cpu}));
}

void systemRule(Context& c) {
    const double system = c.in.snapshot.systemCPU;
    // In percent of one core, so this means more than 1.2 cores' worth of system work. There is no
    // button, as there is nothing for the user to do.
    if (!(system > 120)) return;
    c.add("system", Severity::info, "gearshape.2.fill", "The system is busy in the background",
          "System processes are using " + formatPercent(system) +
              " of a core: usually file indexing (tracker-miner-fs or baloo), the display server "
              "and compositor, a backup or a software update. It settles on its own, faster "
              "if the computer stays plugged in.");
}

// The two branches exclude each other, and the reported thermal state decides first. A temperature
// alone can lead to the milder finding at most: 97 degrees with an unremarkable state gives
// "running warm". The temperature is optional and is left out of the text when it wasn't read.
void heatRule(Context& c) {
    const SensorStats& s = c.in.snapshot.sensors;
    if (s.thermalState == "Serious" || s.thermalState == "Critical") {
        std::string detail = "The system reports the thermal state as " + lowercase(s.thermalState);
        if (s.cpuTemperature) detail += " (CPU " + degrees(*s.cpuTemperature) + ")";
        detail += ", so it lowers the chip's speed. Quitting busy apps and keeping the vents "
                  "clear helps.";
        c.add("thermal", Severity::critical, "thermometer.sun.fill",
              "Your computer is slowing itself down to cool off", std::move(detail),
              buttons(Finding::Open{SidebarItem::sensors}));
    } else if (s.thermalState == "Fair" || (s.cpuTemperature && *s.cpuTemperature > 95)) {
        std::string detail = "Not throttling yet";
        if (s.cpuTemperature) detail += ", CPU at " + degrees(*s.cpuTemperature);
        detail += ".";
        c.add("warm", Severity::info, "thermometer.medium", "Your computer is running warm",
              std::move(detail), buttons(Finding::Open{SidebarItem::sensors}));
    }
}

void diskRule(Context& c) {
    const VolumeStats* root = startupVolume(c.in.snapshot);
    if (!root) return;
    bool critical = false, warning = false;
    // Less than 10 GiB free is critical however large the disk is. Above that the used share
    // decides: 12 GiB free of 100 is 88 percent used and gives a warning, 40 GiB free of 1000 is
    // 96 percent and critical. A total of zero skips the share, which could not be divided.
    if (root->available < tenGiB) {
        critical = true;
    } else if (root->total != 0) {
        const double used =
            1 - static_cast<double>(root->available) / static_cast<double>(root->total);
        critical = used > 0.95;
        warning = !critical && used > 0.85;
    }
    if (critical)
        c.add("disk", Severity::critical, "internaldrive.fill", "The startup disk is almost full",
              "Only " + formatBytes(static_cast<double>(root->available)) +
                  " free. The system needs room for swap and updates, so a full disk slows "
                  "everything down.",
              buttons(Finding::Open{SidebarItem::cleanup},
                      Finding::Link{"Storage Settings", std::string(storageSettingsLink)}));
    else if (warning)
        c.add("disk", Severity::warning, "internaldrive", "Disk space is getting low",
              formatBytes(static_cast<double>(root->available)) + " free of " +
                  formatBytes(static_cast<double>(root->total)) +
                  ". Developer caches are often the quickest win.",
              buttons(Finding::Open{SidebarItem::cleanup}));
}

void heavyWritersRule(Context& c) {
    // The first two writers in the map's order (by app id), whatever their rates.
    int looked = 0;
    for (const auto& [id, rate] : c.in.writeAverages) {
        if (!(rate > heavyWriteRate)) continue;
        // The counter goes up before the checks below, so a heavy writer that can't be named still
        // uses one of the two places. The third heavy writer sees 2 here and ends the loop.
        if (looked++ == 2) break;
        if (c.in.span < minimumSpan) continue;
        const AppUsage* app = c.app(id);
        if (!app) continue;
        std::vector<Finding::Action> actions;
        if (Context::mayQuit(*app)) actions.push_back(Finding::Quit{*app});
        c.add("write-" + id, Severity::warning, "square.and.arrow.down.fill",
              app->name + " is writing a lot to disk",
              "About " + formatRate(rate) +
                  " for the last two minutes. Heavy writing makes everything else that touches "
                  "the disk wait.",
              std::move(actions));
    }
}

void memoryGrowthRule(Context& c) {
    const auto& suspects = c.in.leakSuspects;
    // Takes the first two suspects in the order they were handed in, without ranking them again.
    for (std::size_t i = 0; i < suspects.size() && i < 2; ++i) {
        const LeakSuspect& s = suspects[i];
        std::vector<Finding::Action> actions;
        // The text is built from the suspect's own record, so an app that is no longer in the list
        // is still reported, just without a Quit button.
        if (const AppUsage* app = c.app(s.id); app && Context::mayQuit(*app))
            actions.push_back(Finding::Quit{*app});
        actions.push_back(Finding::Open{SidebarItem::history});
        c.add("leak-" + s.id, Severity::warning, "drop.triangle.fill",
              s.name + "'s memory keeps growing",
              "It went from " + formatBytes(static_cast<double>(s.from)) + " to " +
                  formatBytes(static_cast<double>(s.to)) + " over " +
                  std::to_string(std::llround(s.hours)) +
                  " hours without dropping back, which usually means a leak. Restarting the "
                  "app gives the memory back.",
              std::move(actions));
    }
}

// Reports one app at most, the one with the most processes from 60 upwards. On a tie the earlier
// app stays, because a later one must have strictly more.
void manyProcessesRule(Context& c) {
    const AppUsage* most = nullptr;
    for (const auto& a : c.apps)
        if (a.pids.size() > 59 && (!most || a.pids.size() > most->pids.size())) most = &a;
    if (!most) return;
    c.add("procs", Severity::info, "square.stack.3d.down.right.fill",
          most->name + " is running " + std::to_string(most->pids.size()) + " processes",
          "Each tab and extension is its own process, together using " +
              formatBytes(static_cast<double>(most->memory)) +
              ". Closing tabs you don't need frees memory.",
          buttons(Finding::Open{SidebarItem::apps}));
}

void graphicsRule(Context& c) {
    // Unlike the processor load, the graphics load has no fallback to the snapshot: without recent
    // points there is no finding. The check also keeps the average below from dividing by zero.
    if (c.recent.empty()) return;
    double sum = 0;
    for (const auto& p : c.recent)
        sum += p.gpu;
    if (!(sum / static_cast<double>(c.recent.size()) > 0.9)) return;
    c.add("gpu", Severity::info, "square.stack.3d.up.fill", "The GPU is fully loaded",
          "Graphics work (games, video, many displays or visual effects) can make animations "
          "stutter.",
          buttons(Finding::Open{SidebarItem::gpu}));
}

void lowPowerRule(Context& c) {
    if (!c.in.lowPowerMode) return;
    c.add("lowpower", Severity::info, "leaf.fill", "Low Power Mode is on",
          "The system lowers performance to save battery. Turn it off in Power settings for full "
          "speed.",
          buttons(Finding::Link{"Power Settings", std::string(batterySettingsLink)}));
}

void batteryRule(Context& c) {
    const auto& b = c.in.snapshot.battery;
    // Computers without a battery have no value here. Health is a fraction, so 0.79 is reported as
    // 79 percent while exactly 0.8 is not reported, and it is ignored unless the design capacity
    // is positive.
    if (!b || !(b->health < 0.8) || b->designCapacity <= 0) return;
    c.add("battery", Severity::info, "battery.25percent",
          "The battery has worn to " + share(b->health),
          "After " + std::to_string(b->cycleCount) +
              " cycles it holds less charge. Computers can slow down on a worn battery when "
              "unplugged.",
          buttons(Finding::Open{SidebarItem::battery}));
}

// Has to run after the other rules, since the all-clear is given just when the list is still
// empty; even a mere note from another rule holds it back. An uptime of 14 days or more adds its
// own finding and returns, so the two never appear together.
void restartOrAllClearRule(Context& c) {
    if (c.in.uptimeDays && *c.in.uptimeDays >= 14) {
        c.add("uptime", Severity::info, "arrow.clockwise",
              "Your computer hasn't restarted in " + std::to_string(*c.in.uptimeDays) + " days",
              "A restart clears swap, caches and stuck background processes, and installs "
              "pending updates.");
        return;
    }
    if (!c.findings.empty()) return;
    const VolumeStats* root = startupVolume(c.in.snapshot);
    // Only reached when the memory rule found nothing, so the pressure is normal.
    c.add("good", Severity::good, "checkmark.seal.fill", "Your computer is in good shape",
          "CPU " + share(c.cpuAverage) + ", memory pressure normal, " +
              (root ? formatBytes(static_cast<double>(root->available)) + " free"
                    : std::string("disk fine")) +
              ", no runaway apps. If something still feels slow, run the check again while "
              "it's happening.");
}

} // namespace

// Built once on first use and shared from then on. The transparent comparison lets callers look up
// a string view without making a string.
const std::set<std::string, std::less<>>& neverQuitNames() {
    static const std::set<std::string, std::less<>> names = {
        // macOS's own
        "Finder", "Dock", "WindowServer", "loginwindow", "SystemUIServer",
        // the Linux desktop session: shells, compositors, display servers, session managers,
        // the user's service manager and message bus, sound, and the login managers
        "gnome-shell", "gnome-session-binary", "gnome-session", "plasmashell", "kwin_wayland",
        "kwin_x11", "ksmserver", "xfce4-session", "xfwm4", "cinnamon", "cinnamon-session",
        "mate-session", "Xorg", "Xwayland", "systemd", "dbus-daemon", "dbus-broker", "pipewire",
        "pipewire-pulse", "wireplumber", "pulseaudio", "sddm", "gdm", "gdm3", "lightdm"};
    return names;
}

// Equal averages keep the order they came in, so the choice of the three busiest apps doesn't vary
// between runs on the same input.
void sortAveragesDescending(std::vector<std::pair<std::string, double>>& averages) {
    std::stable_sort(averages.begin(), averages.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
}

std::vector<Finding> diagnose(const DiagnosisInputs& inputs) {
    Context c(inputs);
    const auto busy = busyAverages(c);
    memoryRule(c);
    busyAppsRule(c, busy);
    processorRule(c, busy);
    systemRule(c);
    heatRule(c);
    diskRule(c);
    heavyWritersRule(c);
    memoryGrowthRule(c);
    manyProcessesRule(c);
    graphicsRule(c);
    lowPowerRule(c);
    batteryRule(c);
    restartOrAllClearRule(c);
    sortFindingsBySeverity(c.findings);
    // The list is a member of a local object, which a plain return would copy, so it is moved out
    // explicitly.
    return std::move(c.findings);
}

} // namespace vellicor
