// One full reading of the machine the tests run on, checked against what other interfaces of
// the system report. The build machines are containers or VMs without battery, GPU, sensors
// or thermal zones; where this machine has them, the checks that assume their absence skip.

#include "model/TextFields.h"
#include "platform/BlockStorage.h"
#include "platform/FileSystem.h"
#include "sampling/SamplerEngine.h"
#include "sampling/collectors/BatteryCollector.h"
#include "sampling/collectors/CPUCollector.h"
#include "sampling/collectors/DiskCollector.h"
#include "sampling/collectors/GPUCollector.h"
#include "sampling/collectors/MemoryCollector.h"
#include "sampling/collectors/NetworkCollector.h"
#include "sampling/collectors/SensorCollector.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// An empty prefix matches any name, so folderHas(folder, "") asks whether the folder has an entry
// at all.
bool folderHas(const char* folder, std::string_view prefix) {
    for (const auto& name : listFolder(folder))
        if (name.starts_with(prefix)) return true;
    return false;
}

// Gives "" when the mount table cannot be read or has no "/" in it. The callers compare the result
// with "overlay", so in that case their volume checks still run.
std::string rootFileSystemType() {
    auto text = readFile("/proc/self/mountinfo");
    if (!text) return "";
    std::string type;
    for (const auto& m : parseMountinfo(*text))
        if (m.mountPoint == "/") type = m.fsType; // the last mount on "/" is the visible one
    return type;
}

} // namespace

TEST(MachineReadings, ProcessorAndMemoryMatchTheSystem) {
    CPUCollector cpu;
    cpu.sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The shares are taken from this second sample, 20 ms after the first, so that the processor
    // counters have had an interval to move in.
    CPUStats r = cpu.sample();
    EXPECT_EQ(long(r.cores.size()), ::sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_NEAR(r.user + r.system + r.idle, 1.0, 1e-9);
    EXPECT_FALSE(r.chip.empty());

    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    // totalram counts blocks of mem_unit bytes, so the product is the size in bytes. The cast
    // widens the value before the multiplication.
    const std::uint64_t memTotal = std::uint64_t(info.totalram) * info.mem_unit;
    auto meminfo = LinuxMemoryCounters().meminfo();
    ASSERT_TRUE(meminfo);
    EXPECT_EQ(meminfo->memTotal, memTotal);
    MemoryCollector memory(memTotal);
    MemoryStats m = memory.sample();
    EXPECT_EQ(m.total, memTotal);
    EXPECT_GT(m.app + m.wired, 0u);
    EXPECT_LE(m.used(), m.total);
}

TEST(MachineReadings, RootVolumeAndWriteRate) {
    DiskCollector disk;
    DiskStats first = disk.sample();

    if (rootFileSystemType() != "overlay") { // a container's root is no volume of its own
        struct statvfs vfs {};
        ASSERT_EQ(::statvfs("/", &vfs), 0);
        // Without this flag the loop would pass silently when no listed volume has the path "/".
        bool found = false;
        for (const auto& v : first.volumes) {
            if (v.path != "/") continue;
            found = true;
            // f_blocks is counted in fragments of f_frsize bytes, not in blocks of f_bsize.
            EXPECT_EQ(v.total, std::uint64_t(vfs.f_blocks) * vfs.f_frsize); // what df shows
            EXPECT_FALSE(v.isEjectable);
        }
        EXPECT_TRUE(found);
    }

    auto drives = LinuxBlockStorage().driveCounters();
    // The skip leaves the test here, so it stands after the root volume checks, which need no
    // physical disk, and before the file is created.
    if (!drives || drives->empty()) GTEST_SKIP() << "no physical disk visible";
    // 32 MiB written and flushed between two samples, beside the test binary (not in /tmp,
    // which may live in memory).
    fs::path file = fs::current_path() / ("vellicor-write-" + std::to_string(::getpid()));
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string block(1 << 20, 'x');
    // Without the fsync after these writes the data could still sit in the page cache at the
    // second sample, and the drive counters would not have moved.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(::write(fd, block.data(), block.size()), ssize_t(block.size()));
    ::fsync(fd);
    ::close(fd);
    DiskStats second = disk.sample();
    fs::remove(file);
    EXPECT_GT(second.writeRate, 0);
}

TEST(MachineReadings, NetworkListsAndCountsTheWiredInterface) {
    // The machine's wired interface: the first "eth" or "en" interface with traffic.
    std::string wired;
    auto dev = readFile("/proc/net/dev");
    ASSERT_TRUE(dev);
    for (auto& [name, c] : parseNetDev(*dev)) {
        // Traffic is required because the collector does not list an interface whose two counters
        // are both 0, and the assertion on listed would then fail.
        if ((name.starts_with("eth") || name.starts_with("en")) && (c.in || c.out)) {
            wired = name;
            break;
        }
    }
    if (wired.empty()) GTEST_SKIP() << "no wired interface with traffic";
    NetworkCollector network;
    network.sample();
    // The pause is longer than the 0.1 s that the collector takes as the least interval for a
    // rate, so the rates below are over the real time.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    NetworkStats r = network.sample();
    // Points into r.interfaces, so it is valid while r is left unchanged.
    const InterfaceStats* listed = nullptr;
    for (const auto& i : r.interfaces)
        if (i.name == wired) listed = &i;
    ASSERT_TRUE(listed) << wired;
    EXPECT_TRUE(NetworkCollector::countsInTotals(wired));
    EXPECT_EQ(listed->kind, NetworkCollector::kind(wired));
    // The totals add up the counted interfaces, this one among them, so they cannot be below its
    // own rate. Other counted interfaces may lift them above it.
    EXPECT_GE(r.inRate, listed->inRate);
    EXPECT_GE(r.outRate, listed->outRate);
    for (const auto& i : r.interfaces)
        EXPECT_FALSE(i.name.starts_with("lo"));
}

TEST(MachineReadings, NoGraphicsBatterySensorsOrThermalZonesHere) {
    if (folderHas("/sys/class/drm", "card") || folderHas("/sys/class/power_supply", "") ||
        folderHas("/sys/class/hwmon", "hwmon") || folderHas("/sys/class/thermal", "thermal_zone"))
        GTEST_SKIP() << "this machine has graphics, power supplies, sensors or thermal zones";
    // Absence shows in two ways: the GPU and battery readings test as false, while the sensor
    // collector still returns a value, with empty lists and the state "Nominal".
    EXPECT_FALSE(GPUCollector().sample());
    BatteryCollector battery;
    EXPECT_FALSE(battery.sample());
    EXPECT_FALSE(battery.hasBattery());
    SensorCollector sensors;
    SensorStats s = sensors.sample();
    EXPECT_EQ(s.thermalState, "Nominal");
    EXPECT_TRUE(s.readings.empty());
    EXPECT_TRUE(s.fans.empty());
}

TEST(MachineReadings, WholeSampleOfThisMachine) {
    SamplerEngine engine;
    Snapshot first = engine.sample();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Snapshot s = engine.sample();
    EXPECT_EQ(long(s.cpu.cores.size()), ::sysconf(_SC_NPROCESSORS_ONLN));
    struct sysinfo info {};
    ASSERT_EQ(::sysinfo(&info), 0);
    EXPECT_EQ(s.memory.total, std::uint64_t(info.totalram) * info.mem_unit);
    // Fails when no volume is listed although the root is not an overlay; a container may list
    // none.
    EXPECT_FALSE(s.disk.volumes.empty() && rootFileSystemType() != "overlay");
    bool me = false;
    for (const auto& p : s.processes)
        me = me || p.pid == ::getpid();
    EXPECT_TRUE(me);
    EXPECT_FALSE(s.apps.empty());
    EXPECT_GE(s.systemCPU, 0);
    // The sensor figures have to be identical in the two samples, 50 ms apart, also on a machine
    // that does have sensors.
    EXPECT_EQ(s.sensors, first.sensors);
    // Each kind of hardware has its own condition instead of a skip for the whole test, so a
    // machine with a graphics card still gets its battery and thermal checks.
    if (!folderHas("/sys/class/drm", "card")) {
        EXPECT_FALSE(s.gpu);
    }
    if (!folderHas("/sys/class/power_supply", "")) {
        EXPECT_FALSE(s.battery);
    }
    if (!folderHas("/sys/class/thermal", "thermal_zone")) {
        EXPECT_EQ(s.sensors.thermalState, "Nominal");
    }
}
