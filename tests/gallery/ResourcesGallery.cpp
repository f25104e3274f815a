// The resource pages (CPU, memory, disk, network, GPU, battery, sensors) as a user sees them,
// drawn from the readings of five machines: a laptop on battery with a hybrid processor, a
// desktop with no battery and no graphics statistics, a machine with an amdgpu card, a
// workstation with fans and many sensors, and a small virtual machine with no sensors and a
// quiet network.

#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeVolumeEjector.h"
#include "gallery/Gallery.h"
#include "support/PageRig.h"
#include "ui/pages/resources/BatteryView.h"
#include "ui/pages/resources/CPUView.h"
#include "ui/pages/resources/DiskView.h"
#include "ui/pages/resources/GPUView.h"
#include "ui/pages/resources/MemoryView.h"
#include "ui/pages/resources/NetworkView.h"
#include "ui/pages/resources/SensorsView.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Shoots seven resource pages for each of five machines in light and dark, then the disk page with
// its holder lookup finished and with it still running. A machine is a name with two functions,
// one for the snapshot and one for the history points, both called when its turn comes. Three of
// the snapshots start from desktop() and replace what differs. The histories go through trace(),
// which dates the points back from the present and hands each one a smooth wave value to scale.
// Fakes take the place of ejecting volumes and signalling processes.
constexpr std::uint64_t GiB = 1ull << 30;
constexpr std::uint64_t MiB = 1ull << 20;

AppUsage app(std::string name, double cpu, std::uint64_t memory, double read = 0, double write = 0,
             double in = 0, double out = 0, double energy = 0) {
    AppUsage a;
    // Built before the next line moves the name away; in the other order the id could lose its
    // name.
    a.id = "/usr/share/applications/" + name + ".desktop";
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    a.diskRead = read;
    a.diskWrite = write;
    a.netIn = in;
    a.netOut = out;
    a.energy = energy;
    return a;
}

std::vector<AppUsage> apps() {
    // Mixes uneven rows: cargo with heavy disk use and no network, gnome-shell with no traffic at
    // all, a write rate of 1200 beside one of 22e6, and one name far wider than the rest.
    return {app("Firefox", 38.2, 2 * GiB + 310 * MiB, 120e3, 2.4e6, 1.8e6, 95e3, 4.1),
            app("Visual Studio Code", 12.6, 1 * GiB + 800 * MiB, 0, 310e3, 12e3, 8e3, 1.6),
            app("cargo", 96.4, 740 * MiB, 14e6, 22e6, 0, 0, 8.7),
            app("Slack", 2.1, 610 * MiB, 0, 1200, 48e3, 22e3, 0.4),
            app("gnome-shell", 4.4, 420 * MiB, 0, 0, 0, 0, 0.9),
            app("Spotify", 1.2, 380 * MiB, 0, 0, 310e3, 4e3, 0.3),
            app("Docker Desktop & Friends with a rather long name indeed", 7.9, 1 * GiB, 2e6, 4e6,
                0, 0, 1.1),
            app("pipewire", 0.8, 24 * MiB),
            app("Terminal", 0.4, 180 * MiB)};
}

// Fifteen minutes of samples every two seconds, swinging around `base`.
std::vector<MetricPoint> trace(const std::function<void(MetricPoint&, double wave)>& fill) {
    std::vector<MetricPoint> points(450);
    const Time end = now();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Counts back from the end, so the last point is dated now and the first 2 * 449 = 898
        // seconds earlier. The index stays below the size, so the unsigned subtraction cannot pass
        // below 0.
        points[i].date = end - std::chrono::seconds(2 * (points.size() - 1 - i));
        const double t = double(i);
        // The two sines add at most 0.3 + 0.2 on either side of 0.5, so the wave stays within 0 to
        // 1 and callers can scale it without a clamp. Fields that fill() leaves alone keep their
        // defaults.
        fill(points[i], 0.5 + 0.3 * std::sin(t / 17) + 0.2 * std::sin(t / 5.3));
    }
    return points;
}

std::vector<InterfaceStats> laptopInterfaces() {
    // Covers a busy link, a tunnel, a bridge that is idle but has traffic in its total, and a
    // loopback with equal figures both ways. The overall rates in laptop() are those of the Wi-Fi
    // link alone; the tunnel's 14e3 is not added on top.
    return {{"wlp0s20f3", "Wi-Fi", "192.168.1.42", 1.9e6, 120e3, 4'800'000'000, 310'000'000},
            {"tun0", "VPN / Tunnel", "10.8.0.6", 14e3, 9e3, 120'000'000, 48'000'000},
            {"docker0", "Bridge", "172.17.0.1", 0, 0, 1'500'000, 0},
            {"lo", "Loopback", "127.0.0.1", 800, 800, 92'000'000, 92'000'000}};
}

Snapshot laptop() {
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.31;
    s.cpu.system = 0.09;
    s.cpu.idle = 0.6;
    s.cpu.load1 = 3.42;
    s.cpu.load5 = 2.87;
    s.cpu.load15 = 2.15;
    s.cpu.performanceCores = 8;
    s.cpu.efficiencyCores = 8;
    s.cpu.chip = "12th Gen Intel(R) Core(TM) i7-1260P";
    // Gives the cores uneven loads: core 1 gets fmod(0.5, 1.0) * 0.7 = 0.35, and the first eight
    // stay below 0.7. Cores 9 and 10 come out as 0.46 and 0.83 and are then set by hand to 0.86
    // and 0.61.
    for (int i = 0; i < 16; ++i)
        s.cpu.cores.push_back(std::fmod(0.13 + i * 0.37, 1.0) * (i < 8 ? 0.7 : 1.0));
    s.cpu.cores[9] = 0.86;
    s.cpu.cores[10] = 0.61;
    s.systemCPU = 4.6;
    // Cached memory is counted inside free. App, wired, compressed and free alone come to 16,336
    // of the 16,384 MiB, so adding the 4 GiB of cache would overshoot the total.
    s.memory = {.total = 16 * GiB,
                .app = 7 * GiB + 300 * MiB,
                .wired = 1 * GiB + 200 * MiB,
                .compressed = 600 * MiB,
                .cached = 4 * GiB + 100 * MiB,
                .free = 6 * GiB + 900 * MiB,
                .swapUsed = 0,
                .swapTotal = 2 * GiB,
                .pressureLevel = 1};
    s.disk = {.readRate = 420e3,
              .writeRate = 3.1e6,
              .volumes = {{"Debian", "/", 476 * GiB, 120 * GiB, true, false},
                          {"KINGSTON", "/media/ana/KINGSTON", 29 * GiB, 2 * GiB, false, true}}};
    s.network = {.inRate = 1.9e6,
                 .outRate = 120e3,
                 .interfaces = laptopInterfaces(),
                 .localAddress = "192.168.1.42"};
    // The figures have to agree with each other: 4950 / 5700 is 0.868, given as a health of 0.87,
    // and the battery's -11.42 watts is the system's draw with the sign turned, since the battery
    // is supplying it.
    s.battery = BatteryStats{.percent = 0.64,
                             .cycleCount = 312,
                             .health = 0.87,
                             .maxCapacity = 4950,
                             .designCapacity = 5700,
                             .batteryWatts = -11.42,
                             .systemWatts = 11.42,
                             .temperature = 31.4,
                             .minutesRemaining = 187};
    s.sensors.cpuTemperature = 71;
    s.sensors.readings = {{"hwmon4/temp1", "CPU die", "CPU", 71},
                          {"hwmon4/temp2", "Performance core 0", "CPU", 69},
                          {"hwmon4/temp6", "Efficiency core 8", "CPU", 64},
                          {"hwmon2/temp1", "NVMe drive", "Storage", 41.9},
                          {"hwmon1/temp1", "Battery", "Battery", 31.4}};
    s.sensors.fans = {{0, 2400, 0, 0}};
    s.apps = apps();
    return s;
}

std::vector<MetricPoint> laptopPoints() {
    return trace([](MetricPoint& p, double w) {
        p.cpu = 0.2 + 0.4 * w;
        p.memory = 0.55 + 0.05 * w;
        p.netIn = 2e6 * w;
        p.netOut = 150e3 * w;
        p.diskRead = 600e3 * w;
        p.diskWrite = 3.5e6 * w * w;
        p.power = 8 + 9 * w;
        p.cpuTemp = 55 + 20 * w;
    });
}

// Graphics and battery are left unset, which is what makes this the machine without them. A
// reading added here carries over to the machines built on this one unless they replace it.
Snapshot desktop() {
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.07;
    s.cpu.system = 0.03;
    s.cpu.load1 = 1.12;
    s.cpu.load5 = 0.98;
    s.cpu.load15 = 0.77;
    s.cpu.chip = "AMD Ryzen 9 7950X 16-Core Processor";
    // The remainder by 0.3 keeps all 32 entries under 0.3: entry 5 is 0.285, and entry 6 wraps
    // from 0.338 to 0.038.
    for (int i = 0; i < 32; ++i)
        s.cpu.cores.push_back(std::fmod(0.02 + i * 0.053, 0.3));
    s.systemCPU = 0.6;
    s.memory = {.total = 64 * GiB,
                .app = 9 * GiB,
                .wired = 2 * GiB,
                .compressed = 0,
                .cached = 30 * GiB,
                .free = 53 * GiB,
                .swapUsed = 0,
                .swapTotal = 0,
                .pressureLevel = 1};
    // The backup volume has a capacity of 0, so a used share worked out from it has nothing to
    // divide by.
    s.disk = {.readRate = 800,
              .writeRate = 0,
              .volumes = {{"/", "/", 1862 * GiB, 1400 * GiB, true, false},
                          {"home", "/home", 3726 * GiB, 410 * GiB, true, false},
                          {"backup", "/mnt/backup", 0, 0, true, false}}};
    s.network = {
        .inRate = 0,
        .outRate = 0,
        .interfaces = {{"enp5s0", "Ethernet", "10.0.0.12", 0, 0, 9'000'000'000, 420'000'000}},
        .localAddress = "10.0.0.12"};
    s.sensors.cpuTemperature = 44;
    s.sensors.readings = {{"hwmon1/temp1", "CPU die", "CPU", 44},
                          {"hwmon1/temp3", "CPU Tccd1", "CPU", 39.5},
                          {"hwmon0/temp1", "NVMe drive", "Storage", 36.9}};
    s.apps = apps();
    return s;
}

std::vector<MetricPoint> desktopPoints() {
    return trace([](MetricPoint& p, double w) {
        p.cpu = 0.05 + 0.08 * w;
        p.memory = 0.17;
        p.cpuTemp = 40 + 6 * w;
    });
}

Snapshot amdgpu() {
    Snapshot s = desktop();
    s.gpu = GPUStats{
        .name = "AMD Radeon RX 6800 XT", .utilization = 0.42, .memoryInUse = 3 * GiB + 400 * MiB};
    // Matches the die reading added below, not the hotter junction.
    s.sensors.gpuTemperature = 58;
    s.sensors.readings.push_back({"hwmon3/temp1", "GPU die", "GPU", 58});
    s.sensors.readings.push_back({"hwmon3/temp2", "GPU junction", "GPU", 66});
    s.sensors.readings.push_back({"hwmon3/temp3", "GPU memory", "GPU", 62});
    return s;
}

std::vector<MetricPoint> amdgpuPoints() {
    return trace([](MetricPoint& p, double w) {
        p.cpu = 0.08 + 0.1 * w;
        p.gpu = 0.1 + 0.6 * w;
        p.cpuTemp = 42 + 5 * w;
    });
}

Snapshot workstation() {
    Snapshot s = desktop();
    s.sensors.cpuTemperature = 93.4;
    s.sensors.gpuTemperature = 77.5;
    s.sensors.thermalState = "Serious";
    // Drops the desktop's readings first, because ids such as hwmon1/temp1 and hwmon1/temp3 are
    // used again below.
    s.sensors.readings.clear();
    // Ids start at temp2 because temp1 is the die. The remainder scatters the temperatures: core 3
    // gets 68 + 21 + 0.4 = 89.4, core 4 wraps to 70.4, and core 11 has the peak of 93.4, equal to
    // the die and to cpuTemperature.
    for (int i = 0; i < 16; ++i)
        s.sensors.readings.push_back({"hwmon1/temp" + std::to_string(i + 2),
                                      "Performance core " + std::to_string(i), "CPU",
                                      68 + (i * 7) % 26 + 0.4});
    s.sensors.readings.push_back({"hwmon1/temp1", "CPU die", "CPU", 93.4});
    s.sensors.readings.push_back({"hwmon3/temp1", "GPU die", "GPU", 75.0});
    s.sensors.readings.push_back({"hwmon3/temp2", "GPU junction", "GPU", 80.1});
    s.sensors.readings.push_back(
        {"hwmon3/temp3", "GPU memory with a name far too long for its column", "GPU", 90.0});
    for (int i = 0; i < 3; ++i)
        s.sensors.readings.push_back({"hwmon0/temp" + std::to_string(i + 1),
                                      i ? "NVMe drive " + std::to_string(i) : "NVMe drive",
                                      "Storage", 38.2 + i * 4});
    s.sensors.readings.push_back({"applesmc/TA0P", "Ambient TA0P", "Ambient", 24.5});
    s.sensors.readings.push_back({"applesmc/Ts0P", "Surface Ts0P", "Surface", 33.0});
    // Fans at and past their limits: one inside its range, one at 6000 above a top of 5000, one at
    // 0.5 that has all but stopped, and one whose range is 0 to 0.
    s.sensors.fans = {
        {0, 1200, 1000, 5000}, {1, 6000, 1000, 5000}, {2, 0.5, 800, 3000}, {3, 900, 0, 0}};
    return s;
}

std::vector<MetricPoint> workstationPoints() {
    return trace([](MetricPoint& p, double w) {
        p.cpu = 0.7 + 0.25 * w;
        p.cpuTemp = 80 + 14 * w;
    });
}

// A small virtual machine: no sensors at all, a network that idles at a few hundred bytes a
// second with the odd burst, and idle samples beside spikes (where a smooth line could dip).
Snapshot vm() {
    Snapshot s = desktop();
    s.cpu.chip = "QEMU Virtual CPU version 2.5+";
    s.cpu.cores = {0.02, 0.6};
    s.network = {.inRate = 300,
                 .outRate = 120,
                 .interfaces = {{"ens3", "Ethernet", "10.0.2.15", 300, 120, 2'000'000, 800'000}},
                 .localAddress = "10.0.2.15"};
    // Clears the temperatures and readings copied from desktop(). The thermal state is set
    // afterwards, or this would wipe it.
    s.sensors = {};
    s.sensors.thermalState = "Nominal";
    return s;
}

std::vector<MetricPoint> vmPoints() {
    auto points = trace([](MetricPoint& p, double) {
        p.cpu = 0.02;
        p.memory = 0.3;
        p.netIn = 0;
        p.netOut = 0;
    });
    // Spikes fall on samples 40, 130, 220, 310 and 400, three minutes apart, with the outgoing
    // burst three samples (six seconds) later. The last burst writes index 403 of 450; a change to
    // the start, step or size has to keep i + 3 inside.
    for (std::size_t i = 40; i < points.size(); i += 90) {
        points[i].cpu = 0.95;
        points[i].netIn = 700;
        points[i + 3].netOut = 400;
    }
    return points;
}

constexpr QSize pageSize{960, 1500};

// Holds functions and not data, so the points are dated when the machine is drawn, not when the
// program starts.
struct Machine {
    const char* name;
    Snapshot (*snapshot)();
    std::vector<MetricPoint> (*points)();
};

const Machine machines[] = {{"laptop", laptop, laptopPoints},
                            {"desktop", desktop, desktopPoints},
                            {"amdgpu", amdgpu, amdgpuPoints},
                            {"workstation", workstation, workstationPoints},
                            {"vm", vm, vmPoints}};

} // namespace

GALLERY_SECTION(resources) {
    FakeVolumeEjector ejector;
    FakeProcessSignals processSignals;
    for (const Machine& machine : machines) {
        PageRig rig;
        rig.monitor().setSnapshot(machine.snapshot());
        rig.monitor().setPoints(machine.points());
        auto shoot = [&](const char* page, SidebarItem item, std::function<QWidget*()> make) {
            rig.app.setSidebar(item);
            gallery.shoot(std::string(page) + "-" + machine.name, pageSize, make,
                          {Appearance::light, Appearance::dark}, {1});
        };
        shoot("cpu", SidebarItem::cpu, [&] { return new CPUView(rig.env()); });
        shoot("memory", SidebarItem::memory, [&] { return new MemoryView(rig.env()); });
        shoot("disk", SidebarItem::disk, [&] {
            // No holder check is started on this page, so the lookup stays empty.
            return new DiskView(
                rig.env(), {.lookup = {}, .ejector = &ejector, .processSignals = &processSignals});
        });
        shoot("network", SidebarItem::network, [&] { return new NetworkView(rig.env()); });
        shoot("gpu", SidebarItem::gpu, [&] { return new GPUView(rig.env()); });
        shoot("battery", SidebarItem::battery, [&] { return new BatteryView(rig.env()); });
        shoot("sensors", SidebarItem::sensors, [&] { return new SensorsView(rig.env()); });
    }
}

// The disk page while a lookup runs, and with the holders of two volumes found.
GALLERY_SECTION(resources_disk_lookup) {
    FakeVolumeEjector ejector;
    FakeProcessSignals processSignals;
    PageRig rig;
    Snapshot s = laptop();
    s.disk.volumes.push_back(
        {"Photos & Music", "/media/ana/Photos & Music", 931 * GiB, 80 * GiB, false, true});
    rig.monitor().setSnapshot(s);
    rig.monitor().setPoints(laptopPoints());
    rig.app.setSidebar(SidebarItem::disk);
    // Two processes hold the KINGSTON volume, one through a very long file path. Other paths get
    // an empty lookup, so the check on Photos & Music finds nobody.
    auto found = [](const std::string& path) {
        HolderLookup lookup;
        if (path == "/media/ana/KINGSTON") {
            lookup.holders = {{4411, "vlc",
                               path + "/Films/holiday-2023/a-very-long-file-name-that-runs-on-"
                                      "and-on-and-on-and-on-and-on-and-on-and-on.mkv"},
                              {5120, "bash", path}};
        }
        return lookup;
    };
    gallery.shoot("disk-holders", {960, 1100},
                  [&] {
                      auto* page = new DiskView(rig.env(), {.lookup = found,
                                                            .ejector = &ejector,
                                                            .processSignals = &processSignals});
                      // The first check is waited for before the second starts, and the page is
                      // handed over once the second is done; otherwise the shot could catch it
                      // still checking.
                      page->checkHolders("/media/ana/KINGSTON");
                      spinUntil([&] { return !page->checking(); });
                      page->checkHolders("/media/ana/Photos & Music");
                      spinUntil([&] { return !page->checking(); });
                      return page;
                  },
                  {Appearance::light, Appearance::dark}, {1, 2});
    // Keeps the lookup busy while the page is drawn. It is atomic because this thread sets it
    // while the lookup polls it from another.
    std::atomic<bool> release{false};
    gallery.shoot("disk-checking", {960, 1100},
                  [&] {
                      auto* page =
                          new DiskView(rig.env(), {.lookup =
                                                       [&](const std::string&) {
                                                           while (!release)
                                                               std::this_thread::sleep_for(
                                                                   std::chrono::milliseconds(5));
                                                           return HolderLookup{};
                                                       },
                                                   .ejector = &ejector,
                                                   .processSignals = &processSignals});
                      page->checkHolders("/media/ana/KINGSTON");
                      return page;
                  },
                  {Appearance::light}, {1});
    // The order matters. The lookup loops until release is set, so waiting first would never end,
    // and leaving without the wait could let it read a local that is gone.
    release = true;
    rig.work.wait();
}
