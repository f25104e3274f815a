// The tray as a user sees it, drawn from fixed readings: every metric's picture in each style
// on a light and a dark panel, calm and strained, and each metric's popover, light and dark.

#include "app/AppState.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/StatusImage.h"
#include "gallery/Gallery.h"
#include "support/FixedMonitor.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"

#include <QPainter>
#include <cmath>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Builds one app row from a few figures, so the others follow from them. Memory comes in mebibytes
// and is shifted to bytes: 2900 << 20 is 3,040,870,400. One network figure feeds three rates:
// 320e3 in gives about 107e3 out and 640e3 of disk reads, and an app given 0 shows none of the
// three.
AppUsage app(std::string name, double cpu, std::uint64_t memoryMB, double net, double energy) {
    AppUsage a;
    a.id = "/usr/share/applications/" + name + ".desktop";
    // The id above reads the name, so the move has to come after it.
    a.name = std::move(name);
    a.pids = {1000};
    a.cpu = cpu;
    a.memory = memoryMB << 20;
    a.netIn = net;
    a.netOut = net / 3;
    a.diskRead = net * 2;
    a.energy = energy;
    return a;
}

// Makes 120 points two seconds apart, so the last is 238 seconds after the first. Each value
// depends only on the index and `swing`, which keeps the pictures the same from run to run.
std::vector<MetricPoint> trace(double swing) {
    std::vector<MetricPoint> points(120);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double t = double(i);
        MetricPoint& p = points[i];
        p.date = Time(std::chrono::seconds(1'800'000'000 + 2 * std::int64_t(i)));
        // With the swing of 0.3 used below the curve runs between 0.05 and 0.65, so the clamp cuts
        // nothing. A swing above 0.35 would be flattened at the bottom, one above 0.65 at the top
        // too.
        p.cpu = std::clamp(0.35 + swing * std::sin(t / 5), 0.0, 1.0);
        p.memory = 0.62 + 0.02 * std::sin(t / 11);
        p.gpu = std::clamp(0.2 + 0.15 * std::sin(t / 3), 0.0, 1.0);
        // In this and the next three rates the constant is larger than the wave, so no rate goes
        // below zero: here it runs from 30e3 to 330e3.
        p.netIn = 180e3 + 150e3 * std::sin(t / 4);
        p.netOut = 40e3 + 30e3 * std::cos(t / 6);
        p.diskRead = 2e6 + 1.5e6 * std::sin(t / 7);
        p.diskWrite = 500e3 + 400e3 * std::cos(t / 5);
        // Falls by 0.0005 a point, from 0.81 to about 0.75 at index 119.
        p.battery = 0.81 - t / 2000;
        p.cpuTemp = 62 + 8 * std::sin(t / 9);
    }
    return points;
}

// Gives the same machine in two states. Only CPU, memory pressure, GPU use, battery level, CPU
// temperature, thermal state and fan speeds change with `strained`; network, disk, GPU temperature
// and apps stay equal, so their pictures should not differ between the two sets.
Snapshot machine(bool strained) {
    Snapshot s = Snapshot::empty();
    s.cpu = {.user = strained ? 0.78 : 0.27, .system = strained ? 0.15 : 0.09, .load1 = 3.42};
    // The `ull` suffix matters: 32 << 30 does not fit a 32-bit int.
    s.memory = {.total = 32ull << 30,
                .app = 14ull << 30,
                .wired = 3ull << 30,
                .compressed = 1ull << 30,
                .swapUsed = 256ull << 20,
                .pressureLevel = strained ? 2 : 1};
    s.gpu = GPUStats{
        .name = "AMD Radeon", .utilization = strained ? 0.95 : 0.31, .memoryInUse = 1536ull << 20};
    s.network = {
        .inRate = 1.5 * 1024 * 1024, .outRate = 200 * 1024, .localAddress = "192.168.1.20"};
    s.disk = {.readRate = 12 * 1024 * 1024,
              .writeRate = 340 * 1024,
              .volumes = {{.name = "Root", .path = "/", .available = 412ull << 30}}};
    s.battery = BatteryStats{.percent = strained ? 0.12 : 0.81,
                             .onAC = false,
                             .cycleCount = 214,
                             .health = 0.93,
                             .batteryWatts = -9.4,
                             .systemWatts = 11.2,
                             .minutesRemaining = 245};
    s.sensors.cpuTemperature = strained ? 97.0 : 64.0;
    s.sensors.gpuTemperature = 55.0;
    s.sensors.thermalState = strained ? "Serious" : "Nominal";
    // When calm, the second fan stands at 0 rpm, below its own minimum of 1200, so a stopped fan
    // is drawn beside a turning one.
    s.sensors.fans = {
        {.index = 0, .rpm = strained ? 5400.0 : 1800.0, .minRPM = 1200, .maxRPM = 6000},
        {.index = 1, .rpm = strained ? 5100.0 : 0.0, .minRPM = 1200, .maxRPM = 6000}};
    // The list is not in order of CPU: cc1plus, the busiest at 96.0, comes third. The ampersand in
    // the first name is a character Qt can take for a shortcut mark in widget text, so it shows
    // whether names come out as written.
    s.apps = {app("Firefox & Friends", 38.2, 2900, 320e3, 4.1),
              app("code", 22.7, 1800, 12e3, 2.6),
              app("cc1plus", 96.0, 700, 0, 7.9),
              app("Slack", 4.27, 900, 48e3, 0.8),
              app("gnome-shell", 12.6, 450, 0, 1.3),
              app("dockerd", 1.2, 300, 5e3, 0.2)};
    return s;
}

// One panel strip: every metric's square picture of one kind, side by side on the panel's
// colour, at `side` pixels, as a panel of that height shows them.
QImage strip(const Snapshot& s, const std::vector<MetricPoint>& points, StatusPicture picture,
             Appearance panel, int side) {
    const StatusImageColors colors{.foreground = panel == Appearance::dark ? QColor(Qt::white)
                                                                           : QColor(Qt::black),
                                   .red = systemColor(SystemColor::red, panel)};
    // Each picture takes its own width and a gap of half of it. For 22 pixels the step is 33, the
    // first picture starts at 11 and the strip is 33 high, with 5 pixels above the picture and 6
    // below. The last gap serves as the right margin.
    const int step = side + side / 2;
    QImage out(QSize(side / 2 + step * int(std::size(allMenuMetrics)), side + side / 2),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(panel == Appearance::dark ? QColor(40, 40, 42) : QColor(236, 236, 236));
    QPainter painter(&out);
    int x = side / 2;
    for (MenuMetric m : allMenuMetrics) {
        painter.drawImage(QPoint(x, side / 4),
                          statusImage(menuBarDisplay(m, s, points), m, picture, colors, side));
        x += step;
    }
    return out;
}

} // namespace

// Saves 32 strips: two states, two panel colours, two kinds of picture and four sizes. Both states
// share one trace, so calm and strained strips differ only through the snapshot.
GALLERY_SECTION(tray) {
    const std::vector<MetricPoint> points = trace(0.3);
    for (bool strained : {false, true}) {
        const Snapshot s = machine(strained);
        for (Appearance panel : {Appearance::light, Appearance::dark}) {
            for (StatusPicture picture : {StatusPicture::value, StatusPicture::graph}) {
                for (int side : {16, 22, 24, 48}) {
                    gallery.save(strip(s, points, picture, panel, side),
                                 std::string("tray-") + (strained ? "strained-" : "calm-") +
                                     (picture == StatusPicture::value ? "value-" : "graph-") +
                                     std::to_string(side) + "px-" + appearanceName(panel));
                }
            }
        }
    }
    // With few points the bars stand at the right.
    const std::vector<MetricPoint> few(points.end() - 6, points.end());
    // These are the last six points, ten seconds from first to last.
    gallery.save(strip(machine(false), few, StatusPicture::graph, Appearance::light, 22),
                 "tray-few-points-graph-22px-light");
}

// The snapshot and points are set before a popover is made, and both lambdas hold the objects
// above by reference, so each popover is built from what they contain at that moment.
GALLERY_SECTION(popover) {
    FixedMonitor fixed;
    AppState state;
    ThemeSource theme;
    fixed->setSnapshot(machine(false));
    fixed->setPoints(trace(0.3));
    auto make = [&](MenuMetric m) {
        return new MetricPopover(
            m, {.monitor = *fixed, .app = state, .prefs = fixed.prefs, .theme = theme});
    };
    // At the height the popup takes for its content.
    auto size = [&](MenuMetric m) {
        // This popover is built only to be asked for its height and is deleted on return; the one
        // in the picture is made afresh by the lambda passed to `shoot`.
        std::unique_ptr<QWidget> probe(make(m));
        return QSize(popoverWidth, probe->sizeHint().height());
    };
    for (MenuMetric m : allMenuMetrics)
        gallery.shoot(std::string("popover-") + std::string(rawValue(m)), size(m),
                      [&] { return make(m); });
    // A desktop machine: no battery, no fans; the terminal theme's monospaced figures.
    Snapshot desktop = machine(false);
    // Battery, fans and CPU temperature go, while the GPU temperature of 55 stays. This section
    // does not replace the points, which still carry battery and CPU temperature values.
    desktop.battery.reset();
    desktop.sensors.fans.clear();
    desktop.sensors.cpuTemperature.reset();
    // Has to come before the loop below, because `size` measures a popover built from the current
    // snapshot and the height must fit the reduced content.
    fixed->setSnapshot(desktop);
    theme.setTheme(AppTheme::terminal);
    for (MenuMetric m : {MenuMetric::battery, MenuMetric::fans})
        gallery.shoot(std::string("popover-desktop-") + std::string(rawValue(m)), size(m),
                      [&] { return make(m); }, {Appearance::dark}, {1});
}
