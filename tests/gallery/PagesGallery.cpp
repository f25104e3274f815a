// The main window as a user sees it, drawn from fixed readings: the sidebar rail on a calm,
// a busy and a strained machine, the window on every page, and the window in a light and a
// dark theme.

#include "gallery/Gallery.h"
#include "support/PageRig.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/SidebarRail.h"

#include <cmath>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Shoots the sidebar rail for three machine states, the whole window page by page, and the window
// in two themes. The functions calm, busy and strained each fill a rig's monitor with a snapshot
// and 60 CPU points. The sections then pick the page or theme on that rig and hand the gallery a
// maker for the widget. Readings and choices go in before the shot, because the maker reads the
// rig through a reference.
std::vector<MetricPoint> cpuTrace(double base, double swing) {
    std::vector<MetricPoint> points(60);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].cpu = std::clamp(base + swing * std::sin(double(i) / 4.0), 0.0, 1.0);
    return points;
}

void calm(PageRig& rig) {
    Snapshot s = figures(0.08, 0.04, 0.42);
    s.sensors.cpuTemperature = 46.2;
    rig.monitor().setSnapshot(s);
    rig.monitor().setPoints(cpuTrace(0.12, 0.05));
}

// The one state with graphics, battery, ports and agents filled in, so the window's pages are shot
// from it.
void busy(PageRig& rig) {
    Snapshot s = figures(0.71, 0.23, 0.81);
    s.memory.pressureLevel = 2;
    s.gpu = GPUStats{.name = "AMD Radeon", .utilization = 0.37};
    s.battery = BatteryStats{.percent = 0.64};
    s.sensors.cpuTemperature = 83.4;
    s.sensors.thermalState = "Fair";
    rig.monitor().setSnapshot(s);
    rig.monitor().setPoints(cpuTrace(0.7, 0.25));
    // Three ports on two processes: 812 holds both 3000 and 3001.
    rig.monitor().setPorts({ListeningPort{.pid = 812, .port = 3000},
                            ListeningPort{.pid = 812, .port = 3001},
                            ListeningPort{.pid = 907, .port = 5432}});
    rig.monitor().setAgents(
        {AgentSession{.pid = 4100, .tool = "claude"}, AgentSession{.pid = 4200, .tool = "codex"}});
}

void strained(PageRig& rig) {
    // User and system add up to 1.0, the full processor, and the wave below runs from 0.90 to
    // 1.00.
    Snapshot s = figures(0.97, 0.03, 0.96);
    s.memory.pressureLevel = 4;
    s.sensors.cpuTemperature = 99.0;
    s.sensors.thermalState = "Critical";
    rig.monitor().setSnapshot(s);
    rig.monitor().setPoints(cpuTrace(0.95, 0.05));
}

} // namespace

GALLERY_SECTION(rail) {
    const std::pair<const char*, void (*)(PageRig&)> machines[] = {
        {"calm", calm}, {"busy", busy}, {"strained", strained}};
    for (const auto& [name, set] : machines) {
        // A new rig each time: strained() sets no ports or agents, so on a shared rig those from
        // busy() would stay.
        PageRig rig;
        set(rig);
        rig.app.setSidebar(SidebarItem::cpu);
        gallery.shoot(std::string("rail-") + name, {SidebarRail::railWidth, 860},
                      [&] { return new SidebarRail(rig.monitor(), rig.app); });
    }
}

GALLERY_SECTION(pages) {
    PageRig rig;
    busy(rig);
    for (SidebarItem item : allSidebarItems) {
        rig.app.setSidebar(item);
        gallery.shoot(std::string("window-") + std::string(rawValue(item)), {1220, 820},
                      [&] { return new ContentView(rig.env(), defaultPageMakers()); },
                      {Appearance::light, Appearance::dark}, {1});
    }
}

GALLERY_SECTION(themes) {
    PageRig rig;
    calm(rig);
    // One rig serves both shots, so the theme has to be set before each.
    rig.theme.setTheme(AppTheme::paper);
    gallery.shoot("window-paper", {1220, 820},
                  [&] { return new ContentView(rig.env(), defaultPageMakers()); },
                  {Appearance::light}, {1, 2});
    rig.theme.setTheme(AppTheme::terminal);
    gallery.shoot("window-terminal", {1220, 820},
                  [&] { return new ContentView(rig.env(), defaultPageMakers()); },
                  {Appearance::dark}, {1, 2});
}
