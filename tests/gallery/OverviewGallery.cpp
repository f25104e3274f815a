// The overview page drawn from fixed readings, light and dark: a machine with no graphics,
// battery or temperature readings (four cards), one with all of them (seven), a hot machine
// working hard, and one short of memory; and the window on the overview in two themes.

#include "fix/CleanupPageRig.h"
#include "gallery/Gallery.h"
#include "support/PageRig.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/SidebarRail.h"
#include "ui/pages/overview/OverviewView.h"

#include <QDateTime>
#include <cmath>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Builds four made-up machines and shoots the overview page for each in light and dark, then once
// more at a narrow width. Each machine pairs a snapshot for the current figures with 120 points
// for the graphs, and both go into a new rig's monitor before the view is built. The snapshots
// start from one common base and change just what sets that machine apart. The clock and the boot
// time are fixed as well, so the page is given the same time on every run.
constexpr std::uint64_t GB = 1ull << 30, MB = 1ull << 20;

AppUsage app(const char* name, double cpu, std::uint64_t memory) {
    AppUsage a;
    a.id = std::string("/usr/bin/") + name;
    a.name = name;
    a.cpu = cpu;
    a.memory = memory;
    a.pids = {1};
    return a;
}

// In order of falling CPU use, not memory: Spotify holds more than Terminal but stands after it.
// machines() overwrites entries 0 and 1 by index, so the list must keep at least two.
std::vector<AppUsage> desk() {
    return {app("Firefox", 18.4, 2 * GB + 300 * MB),
            app("Visual Studio Code", 9.7, 1 * GB + 700 * MB),
            app("Slack", 3.1, 640 * MB),
            app("Terminal", 1.2, 180 * MB),
            app("Spotify", 0.8, 420 * MB),
            app("Files", 0.2, 96 * MB),
            app("Calendar", 0.1, 60 * MB)};
}

// Points that wander around `base`, with power and temperature when given.
std::vector<MetricPoint> trace(double base, double swing, std::optional<double> watts,
                               std::optional<double> celsius) {
    std::vector<MetricPoint> points(120);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = double(i);
        MetricPoint& p = points[i];
        // The clamp matters on the hot machine, where 0.9 + 0.08 + 0.04 could reach 1.02 and a
        // share has to stay within 0 to 1.
        p.cpu = std::clamp(base + swing * std::sin(t / 5.0) + 0.04 * std::sin(t * 1.7), 0.0, 1.0);
        p.memory = 0.55 + 0.02 * std::sin(t / 20);
        p.gpu = std::clamp(0.3 + 0.2 * std::sin(t / 7), 0.0, 1.0);
        // Squaring the sine keeps the rate from falling under its floor: 200e3 to 350e3 here, 40e3
        // to 70e3 on the next line.
        p.netIn = 200e3 + 150e3 * std::sin(t / 3) * std::sin(t / 3);
        p.netOut = 40e3 + 30e3 * std::sin(t / 4) * std::sin(t / 4);
        p.diskRead = 1e6 * std::max(0.0, std::sin(t / 6));
        p.diskWrite = 3e5 * std::max(0.0, std::cos(t / 9));
        if (watts) p.power = *watts + 3 * std::sin(t / 4);
        if (celsius) p.cpuTemp = *celsius + 4 * std::sin(t / 8);
    }
    return points;
}

Snapshot base(double user, double system, double used) {
    Snapshot s = figures(user, system, used);
    s.memory.wired = 2 * GB;
    // Wired memory comes out of the app share so that it is not counted twice. The amounts are
    // unsigned, so an app share under 2 GB stops at 0 instead of wrapping to a huge number.
    s.memory.app -= std::min(s.memory.app, 2 * GB);
    s.cpu.load1 = 1.84;
    s.network.inRate = 212e3;
    s.network.outRate = 38e3;
    s.disk.readRate = 1.4e6;
    s.disk.writeRate = 220e3;
    s.disk.volumes = {VolumeStats{.name = "root", .path = "/", .available = 312 * GB}};
    s.apps = desk();
    s.processes.resize(342);
    return s;
}

struct Machine {
    const char* name;
    Snapshot snapshot;
    std::vector<MetricPoint> points;
};

// The order counts: the narrow shot takes entry 1, the machine with graphics, battery and
// temperature.
std::vector<Machine> machines() {
    std::vector<Machine> all;
    all.push_back({"four", base(0.12, 0.05, 0.42), trace(0.16, 0.06, {}, {})});

    Snapshot full = base(0.31, 0.09, 0.58);
    full.gpu = GPUStats{.name = "AMD Radeon RX 6600", .utilization = 0.37};
    full.battery = BatteryStats{.percent = 0.64, .isCharging = true, .onAC = true};
    full.battery->systemWatts = 12.34;
    full.sensors.cpuTemperature = 54.6;
    all.push_back({"seven", full, trace(0.4, 0.12, 14, 55)});

    Snapshot hot = base(0.82, 0.14, 0.61);
    hot.apps[0] = app("cargo", 742.5, 3 * GB + 200 * MB);
    hot.sensors.cpuTemperature = 97.2;
    hot.sensors.thermalState = "Critical";
    hot.cpu.load1 = 14.2;
    all.push_back({"hot", hot, trace(0.9, 0.08, {}, 92)});

    Snapshot tight = base(0.38, 0.12, 0.97);
    tight.memory.pressureLevel = 4;
    tight.memory.compressed = 2 * GB;
    // Moves 2 GB from app to compressed. base() has already taken up to 2 GB for wired, so app
    // must still hold 2 GB at this point, as nothing clamps the subtraction.
    tight.memory.app -= 2 * GB;
    tight.apps[1] = app("java", 64.0, 9 * GB + 400 * MB);
    all.push_back({"tight", tight, trace(0.45, 0.1, {}, {})});
    return all;
}

OverviewView::Sources sources(CleanupScanner& scanner) {
    OverviewView::Sources s;
    s.cleanup = &scanner;
    s.fullName = "Ada Lovelace";
    // Made from local time, so the clock reads 15:40 in whatever time zone the gallery runs.
    const Time at{std::chrono::milliseconds(
        QDateTime(QDate(2026, 12, 17), QTime(15, 40)).toMSecsSinceEpoch())};
    s.clock = [at] { return at; };
    // Twelve days of uptime: 1,036,800 seconds before the fixed clock.
    s.bootTime = std::int64_t(secondsSince1970(at)) - 12 * 86'400;
    return s;
}

} // namespace

GALLERY_SECTION(overview) {
    CleanupPageRig cleanup;
    cleanup.tools.open();
    cleanup.scanner.finishScan(sampleItems()); // a scan has run: the tile says what it found
    const QSize page(1220 - SidebarRail::railWidth, 1060);
    for (const Machine& m : machines()) {
        PageRig rig;
        rig.monitor().setSnapshot(m.snapshot);
        rig.monitor().setPoints(m.points);
        gallery.shoot(std::string("overview-") + m.name, page,
                      [&] { return new OverviewView(rig.env(), sources(cleanup.scanner)); },
                      {Appearance::light, Appearance::dark}, {1});
    }

    // Narrow: the window at its smallest, with no scanner and no name to greet.
    PageRig rig;
    const Machine m = machines()[1];
    rig.monitor().setSnapshot(m.snapshot);
    rig.monitor().setPoints(m.points);
    gallery.shoot("overview-narrow", {980 - SidebarRail::railWidth, 1200},
                  [&] {
                      auto s = sources(cleanup.scanner);
                      s.cleanup = nullptr;
                      s.fullName.clear();
                      return new OverviewView(rig.env(), s);
                  },
                  {Appearance::light}, {2});
}
