// The slowness check's rules, its findings' order and its headline, as pure functions of
// their inputs.

#include "fix/diagnosis/Diagnose.h"
#include "fix/diagnosis/DiagnosisHeadline.h"
#include "fix/diagnosis/Uptime.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace vellicor;
using Severity = Finding::Severity;

namespace {

constexpr std::uint64_t MiB = 1ull << 20;
constexpr std::uint64_t GiB = 1ull << 30;
// Snapshots and points are dated from this one moment, so the results don't depend on when the
// tests run.
const Time T = timeFromSecondsSince1970(1'800'000'000);

// Seconds may be negative or fractional: `at(-121)` lies just over two minutes before T, which the
// graphics rule already treats as too old.
Time at(double secondsFromT) {
    return T +
           std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(secondsFromT));
}

// Process ids count up from 1000 for every app, so they are unique within an app but not between
// apps. The process rule is tested by their number alone.
AppUsage app(std::string id, std::string name, double cpu, std::uint64_t memory, int pids = 1) {
    AppUsage a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    for (int i = 0; i < pids; ++i)
        a.pids.push_back(1000 + i);
    return a;
}

// A quiet machine: 16 GiB with 6 in use, 200 GiB free on "/", a few apps, nothing recent.
DiagnosisInputs calm() {
    // Every figure here stays clear of its rule, so `diagnose` returns just the all-clear and a
    // case shows the effect of its own change. CPU is 0.1 + 0.05 = 15 %, memory 6 of 16 GiB, the
    // startup disk is 60 % used and the app with the most processes has 20. Changing a figure here
    // shifts many cases, because thresholds and texts below are worked out from it.
    DiagnosisInputs in;
    Snapshot& s = in.snapshot;
    s = Snapshot::empty();
    s.date = T;
    s.cpu.user = 0.1;
    s.cpu.system = 0.05;
    s.memory.total = 16 * GiB;
    s.memory.app = 4 * GiB;
    s.memory.wired = 2 * GiB;
    // The startup volume stands second, so a rule that simply took the first volume would fail.
    // The disk cases reach it as `volumes[1]`.
    s.disk.volumes = {
        VolumeStats{.name = "Data", .path = "/data", .total = 10 * GiB},
        VolumeStats{.name = "root", .path = "/", .total = 500 * GiB, .available = 200 * GiB}};
    // The order matters: a later test expects Code at `apps[1]`. Vellicor uses more memory and
    // more CPU than Terminal, so a text that names Terminal third shows that Vellicor is passed
    // over when the top apps are listed.
    s.apps = {app("/apps/firefox", "Firefox", 12, 3 * GiB, 9),
              app("/apps/code", "Code", 5, 2 * GiB, 20),
              app("/apps/vellicor", "Vellicor", 1, 200 * MiB),
              app("/apps/terminal", "Terminal", 0.5, 100 * MiB)};
    // Seconds of history behind the averages. It must stay at 40 or more, or the busy-app cases
    // would fall silent.
    in.span = 170;
    return in;
}

// The CPU and GPU figures are shares from 0 to 1, unlike an app's CPU figure, where 100 stands for
// one core.
MetricPoint point(double secondsFromT, double cpu, double gpu = 0) {
    MetricPoint p;
    p.date = at(secondsFromT);
    p.cpu = cpu;
    p.gpu = gpu;
    return p;
}

// The reference points into `in.snapshot.apps`, so a later `push_back` there may leave it
// dangling. Use it at once, as the cases do.
AppUsage& appNamed(DiagnosisInputs& in, std::string_view name) {
    for (auto& a : in.snapshot.apps)
        if (a.name == name) return a;
    // A misspelt name ends the test with an exception instead of quietly leaving the inputs calm.
    throw std::logic_error("no such app");
}

const char* severityName(Severity s) {
    switch (s) {
    case Severity::good:
        return "good";
    case Severity::info:
        return "info";
    case Severity::warning:
        return "warning";
    case Severity::critical:
        return "critical";
    }
    // Reached only for a value outside the enum. With no `default` in the switch, compilers can
    // warn when a severity is added and not handled.
    return "?";
}

// "id/severity" per finding, in list order.
std::vector<std::string> summary(const std::vector<Finding>& findings) {
    // An id may contain slashes itself: `cpu-/apps/code/warning` is the id `cpu-/apps/code`
    // followed by the severity `warning`.
    std::vector<std::string> out;
    for (const auto& f : findings)
        out.push_back(f.id + "/" + severityName(f.severity));
    return out;
}

// The buttons of a finding, one text each.
std::vector<std::string> actions(const Finding& f) {
    std::vector<std::string> out;
    for (const auto& a : f.actions) {
        // `get_if` gives null for the kinds an action doesn't hold, so one branch at most applies
        // to each action. A new kind needs a branch here, or it would drop out of the list without
        // notice.
        if (auto* q = std::get_if<Finding::Quit>(&a)) out.push_back("quit " + q->app.name);
        if (auto* o = std::get_if<Finding::Open>(&a))
            out.push_back("open " + std::string(rawValue(o->page)));
        if (auto* l = std::get_if<Finding::Link>(&a))
            out.push_back("link " + l->label + " " + l->address);
    }
    return out;
}

LeakSuspect suspect(std::string id, std::string name, std::uint64_t from, std::uint64_t to,
                    double hours) {
    // The values are filled in by position, so their order must match the fields of `LeakSuspect`.
    // Both sizes are in bytes.
    return LeakSuspect{std::move(id), std::move(name), from, to, hours};
}

} // namespace

TEST(DiagnosisRules, EachRuleOnBothSidesOfItsThresholds) {
    using Inputs = DiagnosisInputs;
    using S = std::vector<std::string>;
    // A case is a change made to fresh calm inputs together with the complete list expected from
    // it, so an extra finding fails it as much as a missing one.
    struct Case {
        const char* name;
        std::function<void(Inputs&)> change;
        S expected;
    };
    // The all-clear is a finding too. It stands alone: as soon as another rule speaks, it is gone
    // from the expected list.
    const S good = {"good/good"};
    const Case cases[] = {
        {"a quiet machine", [](Inputs&) {}, good},
        // memory and swap
        {"swap exactly a quarter of memory",
         [](Inputs& in) { in.snapshot.memory.swapUsed = 4 * GiB; }, good},
        {"swap above a quarter",
         [](Inputs& in) { in.snapshot.memory.swapUsed = 4 * GiB + 1; },
         {"swap/info"}},
        {"pressure 2 (and swap is not named beside it)",
         [](Inputs& in) {
             // 8 GiB of swap is above a quarter of 16 GiB and would give `swap/info` by itself.
             // Under pressure the memory finding already states the swapped amount, so the second
             // finding is dropped.
             in.snapshot.memory.pressureLevel = 2;
             in.snapshot.memory.swapUsed = 8 * GiB;
         },
         {"memory/warning"}},
        {"pressure 3",
         [](Inputs& in) { in.snapshot.memory.pressureLevel = 3; },
         {"memory/warning"}},
        {"pressure 4",
         [](Inputs& in) { in.snapshot.memory.pressureLevel = 4; },
         {"memory/critical"}},
        // busy apps
        {"an app just under 80", [](Inputs& in) { in.cpuAverages["/apps/code"] = 79.9; }, good},
        {"an app at exactly 80",
         [](Inputs& in) { in.cpuAverages["/apps/code"] = 80; },
         {"cpu-/apps/code/warning"}},
        {"an app just under 150",
         [](Inputs& in) { in.cpuAverages["/apps/code"] = 149.9; },
         {"cpu-/apps/code/warning"}},
        {"an app at exactly 150",
         [](Inputs& in) { in.cpuAverages["/apps/code"] = 150; },
         {"cpu-/apps/code/critical"}},
        {"a busy app before 40 seconds of history",
         [](Inputs& in) {
             // An average of 400 would be critical, so the short span is the one thing that keeps
             // the rule quiet.
             in.cpuAverages["/apps/code"] = 400;
             in.span = 39.9;
         },
         good},
        {"a busy app once 40 seconds are covered",
         [](Inputs& in) {
             // The limit is inclusive: exactly 40 seconds are enough.
             in.cpuAverages["/apps/code"] = 400;
             in.span = 40;
         },
         {"cpu-/apps/code/critical"}},
        {"only the three busiest are looked at, named or not",
         [](Inputs& in) {
             // The three places go to 300, 200 and 100. The first belongs to an app that is not in
             // the snapshot, so it gives no finding but still uses up its place. Terminal comes
             // fourth and is left out although 90 is over the limit of 80.
             in.cpuAverages = {{"/apps/gone", 300},
                               {"/apps/code", 200},
                               {"/apps/firefox", 100},
                               {"/apps/terminal", 90}};
         },
         {"cpu-/apps/code/critical", "cpu-/apps/firefox/warning"}},
        {"equal averages in the order of their ids",
         [](Inputs& in) {
             // Zed leads with 95. The three at 90 follow in the order of their ids, so code and
             // firefox take the two remaining places and terminal is cut, although it is listed
             // first here.
             in.cpuAverages = {{"/apps/terminal", 90},
                               {"/apps/firefox", 90},
                               {"/apps/code", 90},
                               {"/apps/zed", 95}};
             // Without a record in the snapshot, Zed would take a place and give no finding.
             in.snapshot.apps.push_back(app("/apps/zed", "Zed", 95, GiB));
         },
         {"cpu-/apps/zed/warning", "cpu-/apps/code/warning", "cpu-/apps/firefox/warning"}},
        {"the kernel's threads are no app, however many or busy",
         [](Inputs& in) {
             // With 130 of CPU, 90 MiB/s of writing and 140 processes, this entry is over three
             // limits at once: 80, 40 MiB/s and 60. None of them may be reported for it.
             in.snapshot.apps.push_back(app("pid:2", "kthreadd", 130, 0, 140));
             in.cpuAverages["pid:2"] = 130;
             in.writeAverages["pid:2"] = 90 * MiB;
             in.snapshot.memory.pressureLevel = 2;
             // The total becomes 0.9 + 0.05 = 0.95, above 0.85, and still no `cpu` finding is
             // expected. The average of 130 keeps it back just as the quit app's 85 does further
             // down.
             in.snapshot.cpu.user = 0.9;
         },
         {"memory/warning"}},
        // the processor as a whole
        {"recent points averaging 0.9",
         [](Inputs& in) {
             // The point at -200 is too old to count. The other two average (0.85 + 0.95) / 2 =
             // 0.9; with the old one included it would be about 0.63 and the rule would stay
             // silent.
             in.points = {point(-200, 0.1), point(-60, 0.85), point(0, 0.95)};
         },
         {"cpu/warning"}},
        {"recent points averaging exactly 0.85",
         [](Inputs& in) {
             // The limit itself is still fine: the average has to be above 0.85.
             in.points = {point(-120, 0.85), point(5, 0.85)};
         },
         good},
        {"no recent points: the snapshot's share",
         [](Inputs& in) {
             // The single point is one second too old, so the share comes from the snapshot: 0.7 +
             // 0.2 = 0.9.
             in.points = {point(-121, 1.0)};
             in.snapshot.cpu.user = 0.7;
             in.snapshot.cpu.system = 0.2;
         },
         {"cpu/warning"}},
        {"maxed out but one app averages 85, even one that has quit",
         [](Inputs& in) {
             // One app at 85 explains the load, so the general finding is withheld. The app is no
             // longer in the snapshot, so there is no finding of its own either and the all-clear
             // remains.
             in.points = {point(0, 0.95)};
             in.cpuAverages["/apps/gone"] = 85;
         },
         good},
        {"maxed out but this app itself averages 85",
         [](Inputs& in) {
             // 85 is over the limit of 80 and the app is in the snapshot, yet it isn't reported as
             // busy. Its average still withholds the general finding.
             in.points = {point(0, 0.95)};
             in.cpuAverages["/apps/vellicor"] = 85;
         },
         good},
        // the system's own processes
        {"system at 120", [](Inputs& in) { in.snapshot.systemCPU = 120; }, good},
        {"system above 120", [](Inputs& in) { in.snapshot.systemCPU = 120.5; }, {"system/info"}},
        // heat
        {"serious",
         [](Inputs& in) { in.snapshot.sensors.thermalState = "Serious"; },
         {"thermal/critical"}},
        {"critical and hot",
         [](Inputs& in) {
             // 99 degrees alone would give `warm/info`. The thermal finding takes its place, so
             // heat is reported once.
             in.snapshot.sensors.thermalState = "Critical";
             in.snapshot.sensors.cpuTemperature = 99;
         },
         {"thermal/critical"}},
        {"fair", [](Inputs& in) { in.snapshot.sensors.thermalState = "Fair"; }, {"warm/info"}},
        {"nominal at 95.0", [](Inputs& in) { in.snapshot.sensors.cpuTemperature = 95.0; }, good},
        {"nominal at 95.1",
         [](Inputs& in) { in.snapshot.sensors.cpuTemperature = 95.1; },
         {"warm/info"}},
        // the startup disk
        {"9.9 GiB free of a terabyte",
         [](Inputs& in) {
             in.snapshot.disk.volumes[1].total = 1024 * GiB;
             // Multiplying before dividing keeps the value exact to the byte in integer
             // arithmetic; `GiB / 10 * 99` would lose the remainder 99 times over.
             in.snapshot.disk.volumes[1].available = 99 * GiB / 10;
         },
         {"disk/critical"}},
        {"11 GiB free of 100 (89 % used)",
         [](Inputs& in) {
             // 11 GiB free of 100 is a warning, while the same 11 GiB free of a terabyte is
             // critical further down. The used share matters as well as the free bytes: 89 % here,
             // about 99 % there.
             in.snapshot.disk.volumes[1].total = 100 * GiB;
             in.snapshot.disk.volumes[1].available = 11 * GiB;
         },
         {"disk/warning"}},
        {"16 GiB free of 100 (84 % used)",
         [](Inputs& in) {
             // 84 % used is still quiet, so the warning begins somewhere above this and no later
             // than 89 %.
             in.snapshot.disk.volumes[1].total = 100 * GiB;
             in.snapshot.disk.volumes[1].available = 16 * GiB;
         },
         good},
        {"11 GiB free of a terabyte (99 % used)",
         [](Inputs& in) {
             in.snapshot.disk.volumes[1].total = 1024 * GiB;
             in.snapshot.disk.volumes[1].available = 11 * GiB;
         },
         {"disk/critical"}},
        {"96 % used",
         [](Inputs& in) {
             // 40 GiB free is plenty in bytes, but 960 of 1000 makes 96 %, and the share alone is
             // enough for critical.
             in.snapshot.disk.volumes[1].total = 1000 * GiB;
             in.snapshot.disk.volumes[1].available = 40 * GiB;
         },
         {"disk/critical"}},
        {"a size of 0 with room free",
         [](Inputs& in) {
             // A total of 0 gives no usable share, so the rule must neither divide by it nor take
             // the disk for full. The 20 GiB free are enough to stay quiet.
             in.snapshot.disk.volumes[1].total = 0;
             in.snapshot.disk.volumes[1].available = 20 * GiB;
         },
         good},
        {"no startup volume, another one full",
         [](Inputs& in) {
             // What remains is the data volume with nothing free. The rule looks at the startup
             // volume only, so without one it has nothing to say.
             in.snapshot.disk.volumes.erase(in.snapshot.disk.volumes.begin() + 1);
             in.snapshot.disk.volumes[0].available = 0;
         },
         good},
        // heavy writers
        {"writing exactly 40 MiB/s", [](Inputs& in) { in.writeAverages["/apps/code"] = 41943040; },
         good},
        {"one byte per second more",
         [](Inputs& in) { in.writeAverages["/apps/code"] = 41943041; },
         {"write-/apps/code/warning"}},
        {"three writers: the first two by id",
         [](Inputs& in) {
             // The writers over the limit are taken in the order of their ids, not of their rates.
             // Code and Firefox fill the two places, and Terminal is left out in spite of its 900
             // MiB/s. The one at 1 MiB/s is far below the limit of 40.
             in.writeAverages = {{"/apps/terminal", 900 * MiB},
                                 {"/apps/firefox", 50 * MiB},
                                 {"/apps/code", 60 * MiB},
                                 {"/apps/idle", 1 * MiB}};
         },
         {"write-/apps/code/warning", "write-/apps/firefox/warning"}},
        {"a writer that has quit still takes its place",
         [](Inputs& in) {
             // By id the app that has quit comes first and takes one of the two places without
             // giving a finding. Code gets the other, and Firefox is third and left out, though 50
             // MiB/s is over the limit.
             in.writeAverages = {
                 {"/apps/a-gone", 90 * MiB}, {"/apps/code", 60 * MiB}, {"/apps/firefox", 50 * MiB}};
         },
         {"write-/apps/code/warning"}},
        {"writers before 40 seconds of history",
         [](Inputs& in) {
             // The rate is more than twice the limit, so the silence comes from the 30 seconds of
             // history.
             in.writeAverages["/apps/code"] = 90 * MiB;
             in.span = 30;
         },
         good},
        // memory growth
        {"three suspects: the first two, running or not",
         [](Inputs& in) {
             // Suspects keep the order they are given in, and the third is dropped. Unlike busy
             // apps and writers, a suspect that isn't running still gives a finding, since the
             // suspect record carries its own name.
             in.leakSuspects = {suspect("/apps/firefox", "Firefox", GiB, 3 * GiB, 5),
                                suspect("/apps/gone", "Slack", GiB, 2 * GiB, 3),
                                suspect("/apps/code", "Code", GiB, 1600 * MiB, 2)};
         },
         {"leak-/apps/firefox/warning", "leak-/apps/gone/warning"}},
        // many processes
        {"59 processes", [](Inputs& in) { appNamed(in, "Code").pids.resize(59); }, good},
        {"60 processes", [](Inputs& in) { appNamed(in, "Code").pids.resize(60); }, {"procs/info"}},
        // graphics
        {"the GPU at 0.9", [](Inputs& in) { in.points = {point(-10, 0.1, 0.9)}; }, good},
        {"the GPU above 0.9",
         [](Inputs& in) {
             // The older point lies outside the two minutes and must not count: with it the
             // average would be 0.455 instead of 0.91.
             in.points = {point(-130, 0.1, 0), point(-10, 0.1, 0.91)};
         },
         {"gpu/info"}},
        {"a loaded GPU only in old points", [](Inputs& in) { in.points = {point(-121, 0.1, 1.0)}; },
         good},
        // Low Power Mode, battery
        {"Low Power Mode", [](Inputs& in) { in.lowPowerMode = true; }, {"lowpower/info"}},
        {"battery health 0.8",
         [](Inputs& in) {
             // The limit itself is still healthy; 0.79 in the next case is the first value to be
             // reported. The design capacity has to be set, because without one even a health of
             // 0.5 is ignored.
             in.snapshot.battery = BatteryStats{.health = 0.8, .designCapacity = 5000};
         },
         good},
        {"battery health 0.79",
         [](Inputs& in) {
             in.snapshot.battery = BatteryStats{.health = 0.79, .designCapacity = 5000};
         },
         {"battery/info"}},
        {"a worn battery without a design capacity",
         [](Inputs& in) { in.snapshot.battery = BatteryStats{.health = 0.5}; }, good},
        // restart, or all clear
        {"up 13 days", [](Inputs& in) { in.uptimeDays = 13; }, good},
        {"up 14 days: no all-clear", [](Inputs& in) { in.uptimeDays = 14; }, {"uptime/info"}},
        {"up 14 days beside another finding",
         [](Inputs& in) {
             // The restart advice comes whether or not there are other findings, and in this list
             // it stands last.
             in.uptimeDays = 14;
             in.lowPowerMode = true;
         },
         {"lowpower/info", "uptime/info"}},
        // all at once: sixteen findings, by severity and then in rule order
        {"everything at once",
         [](Inputs& in) {
             // Four findings are critical, six are warnings and six are for information. Within
             // each group the rules keep their own order, so `cpu-/apps/code` stands after memory
             // and before heat.
             auto& s = in.snapshot;
             s.memory.pressureLevel = 4;
             in.cpuAverages = {{"/apps/code", 200}, {"/apps/firefox", 100}, {"/apps/terminal", 90}};
             s.systemCPU = 130;
             s.sensors.thermalState = "Serious";
             // 1 GiB free of 500 is critical by its share.
             s.disk.volumes[1].available = GiB;
             in.writeAverages = {{"/apps/code", 60 * MiB}, {"/apps/firefox", 50 * MiB}};
             in.leakSuspects = {suspect("/apps/firefox", "Firefox", GiB, 3 * GiB, 5),
                                suspect("/apps/gone", "Slack", GiB, 2 * GiB, 3)};
             appNamed(in, "Code").pids.resize(60);
             // The processor is at 0.99, but the list has no general `cpu` finding, because Code
             // alone averages 200. The graphics share of 1.0 is reported on its own.
             in.points = {point(0, 0.99, 1.0)};
             in.lowPowerMode = true;
             s.battery = BatteryStats{.health = 0.5, .designCapacity = 5000};
             in.uptimeDays = 30;
         },
         {"memory/critical", "cpu-/apps/code/critical", "thermal/critical", "disk/critical",
          "cpu-/apps/firefox/warning", "cpu-/apps/terminal/warning", "write-/apps/code/warning",
          "write-/apps/firefox/warning", "leak-/apps/firefox/warning", "leak-/apps/gone/warning",
          "system/info", "procs/info", "gpu/info", "lowpower/info", "battery/info", "uptime/info"}},
    };
    for (const auto& c : cases) {
        // The table is one loop in one test, so the trace is what names the case when a check
        // fails.
        SCOPED_TRACE(c.name);
        DiagnosisInputs in = calm();
        c.change(in);
        const auto findings = diagnose(in);
        EXPECT_EQ(summary(findings), c.expected);
        // Inserting into a set drops repeats, so two findings with the same id would leave it
        // smaller than the list.
        std::set<std::string> ids;
        for (const auto& f : findings)
            ids.insert(f.id);
        EXPECT_EQ(ids.size(), findings.size()) << "ids are unique";
    }
}

TEST(DiagnosisRules, TheWordsAndButtonsOfEachRule) {
    using Inputs = DiagnosisInputs;
    using S = std::vector<std::string>;
    // Here a case gives the full wording of one finding, so its change must trip exactly one rule.
    // The buttons are compared in the order they are offered.
    struct Case {
        std::function<void(Inputs&)> change;
        std::string id, symbol, title, detail;
        S actions;
    };
    const Case cases[] = {
        {[](Inputs& in) { in.snapshot.memory.swapUsed = 5 * GiB; },
         "swap",
         "arrow.left.arrow.right",
         "5.0 GB of memory is in swap",
         "Memory ran short earlier and the system moved some of it to the disk. Switching back to "
         "apps "
         "that were idle can feel slow for a moment. Quitting apps you aren't using, or "
         "restarting, clears it.",
         {"open memory"}},
        {[](Inputs& in) {
             // Memory in use is the sum of three parts: 10 + 3 + 1 = 14 of 16 GB. The top three
             // leave out Vellicor, whose 200 MiB would beat Terminal's 100. The quit button goes
             // to the largest app, Firefox.
             auto& m = in.snapshot.memory;
             m.pressureLevel = 2;
             m.app = 10 * GiB;
             m.wired = 3 * GiB;
             m.compressed = GiB;
             m.swapUsed = 2 * GiB;
         },
         "memory",
         "memorychip",
         "Memory is running short",
         "14.0 GB of 16.0 GB in use and 2.0 GB swapped to disk, so apps wait while the "
         "system shuffles memory. Using the most: Firefox (3.0 GB), Code (2.0 GB), Terminal (100 "
         "MB).",
         {"quit Firefox", "open memory"}},
        {[](Inputs& in) {
             // Finder becomes the largest, and it is one of the names never offered to quit. The
             // button is then left out altogether; it doesn't pass on to Firefox, the next in
             // line.
             in.snapshot.memory.pressureLevel = 4;
             in.snapshot.apps.push_back(app("/finder", "Finder", 0, 5 * GiB));
         },
         "memory",
         "memorychip",
         "Your computer is out of memory",
         "6.0 GB of 16.0 GB in use and 0 B swapped to disk, so apps wait while the system "
         "shuffles memory. Using the most: Finder (5.0 GB), Firefox (3.0 GB), Code (2.0 GB).",
         {"open memory"}},
        {[](Inputs& in) {
             // The same holds for a desktop shell on Linux, and at the lower pressure level too.
             // It is still named in the text, just without a button.
             in.snapshot.memory.pressureLevel = 2;
             in.snapshot.apps.push_back(app("/usr/bin/gnome-shell", "gnome-shell", 0, 5 * GiB));
         },
         "memory",
         "memorychip",
         "Memory is running short",
         "6.0 GB of 16.0 GB in use and 0 B swapped to disk, so apps wait while the system "
         "shuffles memory. Using the most: gnome-shell (5.0 GB), Firefox (3.0 GB), Code (2.0 GB).",
         {"open memory"}},
        {[](Inputs& in) { in.cpuAverages["/apps/code"] = 212.4; },
         "cpu-/apps/code",
         "flame.fill",
         "Code keeps the CPU busy",
         "It has averaged 212% of a core for the last two minutes across 20 processes. If you "
         "aren't using it for something heavy right now, it may be stuck.",
         {"quit Code", "open apps"}},
        {[](Inputs& in) {
             // With a single process the text leaves out the "across ... processes" part. Xorg is
             // among the names never offered to quit, so only the link to the apps page remains.
             in.snapshot.apps.push_back(app("/usr/bin/Xorg", "Xorg", 85, GiB));
             in.cpuAverages["/usr/bin/Xorg"] = 85;
         },
         "cpu-/usr/bin/Xorg",
         "flame.fill",
         "Xorg keeps the CPU busy",
         "It has averaged 85% of a core for the last two minutes. If you aren't using it for "
         "something heavy right now, it may be stuck.",
         {"open apps"}},
        {[](Inputs& in) {
             // The 90 % is the snapshot's share, as there are no points. The three apps are ranked
             // by their own CPU figures, and Terminal's 0.5 is listed because Vellicor's 1 is
             // passed over.
             in.snapshot.cpu.user = 0.7;
             in.snapshot.cpu.system = 0.2;
         },
         "cpu",
         "cpu",
         "The CPU is maxed out",
         "All cores have been about 90% busy. Busiest right now: Firefox 12%, Code 5.0%, "
         "Terminal 0.5%.",
         {"open cpu"}},
        {[](Inputs& in) { in.snapshot.systemCPU = 135; },
         "system",
         "gearshape.2.fill",
         "The system is busy in the background",
         "System processes are using 135% of a core: usually file indexing (tracker-miner-fs or "
         "baloo), the display server and compositor, a backup or a software update. It settles "
         "on its own, faster if the computer stays plugged in.",
         {}},
        {[](Inputs& in) {
             // The state is written in lower case inside the sentence, and 97.4 is rounded to 97.
             // The next case shows that the bracket disappears when there is no temperature.
             in.snapshot.sensors.thermalState = "Serious";
             in.snapshot.sensors.cpuTemperature = 97.4;
         },
         "thermal",
         "thermometer.sun.fill",
         "Your computer is slowing itself down to cool off",
         "The system reports the thermal state as serious (CPU 97\u00b0C), so it lowers the chip's "
         "speed. Quitting busy apps and keeping the vents clear helps.",
         {"open sensors"}},
        {[](Inputs& in) { in.snapshot.sensors.thermalState = "Critical"; },
         "thermal",
         "thermometer.sun.fill",
         "Your computer is slowing itself down to cool off",
         "The system reports the thermal state as critical, so it lowers the chip's speed. "
         "Quitting "
         "busy apps and keeping the vents clear helps.",
         {"open sensors"}},
        {[](Inputs& in) { in.snapshot.sensors.thermalState = "Fair"; },
         "warm",
         "thermometer.medium",
         "Your computer is running warm",
         "Not throttling yet.",
         {"open sensors"}},
        {[](Inputs& in) { in.snapshot.sensors.cpuTemperature = 96.6; },
         "warm",
         "thermometer.medium",
         "Your computer is running warm",
         "Not throttling yet, CPU at 97\u00b0C.",
         {"open sensors"}},
        {[](Inputs& in) { in.snapshot.disk.volumes[1].available = 99 * GiB / 10; },
         "disk",
         "internaldrive.fill",
         "The startup disk is almost full",
         "Only 9.9 GB free. The system needs room for swap and updates, so a full disk slows "
         "everything down.",
         {"open cleanup", "link Storage Settings x-vellicor-settings:storage"}},
        {[](Inputs& in) {
             // 89 % used is the milder stage: other words, a symbol without the fill, and the
             // cleanup page as the one button.
             in.snapshot.disk.volumes[1].total = 100 * GiB;
             in.snapshot.disk.volumes[1].available = 11 * GiB;
         },
         "disk",
         "internaldrive",
         "Disk space is getting low",
         "11.0 GB free of 100 GB. Developer caches are often the quickest win.",
         {"open cleanup"}},
        {[](Inputs& in) { in.writeAverages["/apps/code"] = 50 * MiB; },
         "write-/apps/code",
         "square.and.arrow.down.fill",
         "Code is writing a lot to disk",
         "About 50.0 MB/s for the last two minutes. Heavy writing makes everything else that "
         "touches the disk wait.",
         {"quit Code"}},
        {[](Inputs& in) {
             // The title takes the name from the suspect record, but the quit button takes the
             // running app found by its id, hence two different names here. 7.5 hours are shown as
             // 8, and 6.49 in the next case as 6.
             in.leakSuspects = {
                 suspect("/apps/firefox", "Firefox (old name)", GiB, 3 * GiB + GiB / 2, 7.5)};
         },
         "leak-/apps/firefox",
         "drop.triangle.fill",
         "Firefox (old name)'s memory keeps growing",
         "It went from 1.0 GB to 3.5 GB over 8 hours without dropping back, which usually means "
         "a leak. Restarting the app gives the memory back.",
         {"quit Firefox", "open history"}},
        {[](Inputs& in) { in.leakSuspects = {suspect("/apps/gone", "Slack", GiB, 2 * GiB, 6.49)}; },
         "leak-/apps/gone",
         "drop.triangle.fill",
         "Slack's memory keeps growing",
         "It went from 1.0 GB to 2.0 GB over 6 hours without dropping back, which usually means "
         "a leak. Restarting the app gives the memory back.",
         {"open history"}},
        {[](Inputs& in) {
             // Three apps are over 60, but the rule reports one. Firefox and Code tie at 80, and
             // the one listed first in the snapshot wins. `resize` fills the added ids with zeros,
             // which is enough because the processes are merely counted.
             appNamed(in, "Firefox").pids.resize(80);
             appNamed(in, "Code").pids.resize(80);
             appNamed(in, "Terminal").pids.resize(64);
         },
         "procs",
         "square.stack.3d.down.right.fill",
         "Firefox is running 80 processes",
         "Each tab and extension is its own process, together using 3.0 GB. Closing tabs you "
         "don't need frees memory.",
         {"open apps"}},
        {[](Inputs& in) { in.points = {point(0, 0.1, 0.95)}; },
         "gpu",
         "square.stack.3d.up.fill",
         "The GPU is fully loaded",
         "Graphics work (games, video, many displays or visual effects) can make animations "
         "stutter.",
         {"open gpu"}},
        {[](Inputs& in) { in.lowPowerMode = true; },
         "lowpower",
         "leaf.fill",
         "Low Power Mode is on",
         "The system lowers performance to save battery. Turn it off in Power settings for full "
         "speed.",
         {"link Power Settings x-vellicor-settings:battery"}},
        {[](Inputs& in) {
             // 0.734 is shown as 73 %, and the cycle count is repeated in the text.
             in.snapshot.battery =
                 BatteryStats{.cycleCount = 812, .health = 0.734, .designCapacity = 5000};
         },
         "battery",
         "battery.25percent",
         "The battery has worn to 73%",
         "After 812 cycles it holds less charge. Computers can slow down on a worn battery when "
         "unplugged.",
         {"open battery"}},
        {[](Inputs& in) { in.uptimeDays = 21; },
         "uptime",
         "arrow.clockwise",
         "Your computer hasn't restarted in 21 days",
         "A restart clears swap, caches and stuck background processes, and installs pending "
         "updates.",
         {}},
        {[](Inputs&) {},
         "good",
         "checkmark.seal.fill",
         "Your computer is in good shape",
         "CPU 15%, memory pressure normal, 200 GB free, no runaway apps. If something still "
         "feels slow, run the check again while it's happening.",
         {}},
        {[](Inputs& in) { in.snapshot.disk.volumes.clear(); },
         "good",
         "checkmark.seal.fill",
         "Your computer is in good shape",
         "CPU 15%, memory pressure normal, disk fine, no runaway apps. If something still feels "
         "slow, run the check again while it's happening.",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        DiagnosisInputs in = calm();
        c.change(in);
        const auto findings = diagnose(in);
        // This has to be an ASSERT, since `front()` on an empty list is undefined. A failure here
        // ends the whole test, so the cases after it are not run.
        ASSERT_EQ(findings.size(), 1u);
        const Finding& f = findings.front();
        EXPECT_EQ(f.id, c.id);
        EXPECT_EQ(f.symbol, c.symbol);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.detail, c.detail);
        EXPECT_EQ(actions(f), c.actions);
    }
}

TEST(DiagnosisRules, AQuitActionKeepsTheWholeAppRecord) {
    DiagnosisInputs in = calm();
    // 120 lies between 80 and 150, so Code gets a warning, and with it a quit button as the first
    // action.
    in.cpuAverages["/apps/code"] = 120;
    const auto findings = diagnose(in);
    ASSERT_EQ(findings.size(), 1u);
    // `at` and `std::get` throw if there is no action or if it is of another kind, so a wrong list
    // fails the test instead of reading something that isn't there.
    const auto& quit = std::get<Finding::Quit>(findings[0].actions.at(0));
    // The whole record is compared, not just the id, so the action must carry the name, figures
    // and process ids as they stood in the snapshot.
    EXPECT_EQ(quit.app, in.snapshot.apps[1]);
}

TEST(DiagnosisRules, TheSessionsOwnProcessesAreNeverOfferedToQuit) {
    // The list mixes macOS and Linux names. They are looked up exactly as written, with the same
    // upper and lower case.
    for (const char* name :
         {"Finder", "Dock", "WindowServer", "loginwindow", "SystemUIServer", "gnome-shell",
          "plasmashell", "kwin_wayland", "kwin_x11", "Xorg", "Xwayland", "systemd", "dbus-daemon",
          "pipewire", "wireplumber", "gnome-session-binary", "sddm", "gdm"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(neverQuitNames().contains(name));
    }
    // An ordinary app must stay out of the set, or its quit button would vanish.
    EXPECT_FALSE(neverQuitNames().contains("Firefox"));
}

TEST(Findings, SortByHighestSeverityKeepingOrderWithin) {
    auto finding = [](std::string id, Severity s) {
        Finding f;
        f.id = std::move(id);
        f.severity = s;
        return f;
    };
    // Each severity but the highest and lowest appears twice, so the list can show whether equals
    // keep their order.
    std::vector<Finding> list = {finding("A", Severity::info),    finding("B", Severity::warning),
                                 finding("C", Severity::info),    finding("D", Severity::critical),
                                 finding("E", Severity::warning), finding("F", Severity::good)};
    sortFindingsBySeverity(list);
    std::string order;
    for (const auto& f : list)
        order += f.id;
    // D is critical, B and E are warnings, A and C informative and F good. `diagnose` needs the
    // order within a group kept as well, since its expected lists follow the rules' order there.
    EXPECT_EQ(order, "DBEACF");

    EXPECT_EQ(severityFromRaw(0), Severity::good);
    EXPECT_EQ(severityFromRaw(1), Severity::info);
    EXPECT_EQ(severityFromRaw(2), Severity::warning);
    EXPECT_EQ(severityFromRaw(3), Severity::critical);
    // Numbers outside 0 to 3 give no severity at all instead of being forced into the enum.
    EXPECT_EQ(severityFromRaw(4), std::nullopt);
    EXPECT_EQ(severityFromRaw(-1), std::nullopt);
}

TEST(Findings, AveragesSortLargestFirstTiesInTheirOrder) {
    // The three at 90 are spread through the list so that a sort which doesn't keep equals in
    // place could show: after d and b they must come out as a, c, e.
    std::vector<std::pair<std::string, double>> averages = {
        {"a", 90}, {"b", 120}, {"c", 90}, {"d", 200}, {"e", 90}};
    sortAveragesDescending(averages);
    std::string order;
    for (const auto& [id, _] : averages)
        order += id;
    EXPECT_EQ(order, "dbace");
}

TEST(Findings, TheHeadline) {
    auto finding = [](Severity s, std::string title) {
        Finding f;
        f.severity = s;
        f.title = std::move(title);
        return f;
    };
    using H = std::pair<std::string, std::string>;
    struct Case {
        std::vector<Finding> findings;
        H expected;
    };
    // Only critical findings and warnings count as slowing things down: one critical and two
    // warnings make 3, and the informative one is ignored. The second line names the first two of
    // them at most. With none, the informative ones are counted, and "thing" is singular for 1
    // alone. An empty list reads as mostly fine with 0 things, not as running smoothly, which
    // takes the good finding.
    const Case cases[] = {
        {{finding(Severity::good, "Your computer is in good shape")},
         {"Running smoothly", "Nothing is slowing your computer down right now."}},
        {{finding(Severity::critical, "Out of memory"), finding(Severity::warning, "Busy"),
          finding(Severity::warning, "Disk"), finding(Severity::info, "Restart")},
         {"3 things are slowing your computer", "Out of memory \u00b7 Busy"}},
        {{finding(Severity::warning, "Busy"), finding(Severity::info, "A"),
          finding(Severity::info, "B")},
         {"1 thing is slowing your computer", "Busy"}},
        {{finding(Severity::info, "A")}, {"Mostly fine", "1 thing worth knowing."}},
        {{finding(Severity::info, "A"), finding(Severity::info, "B"), finding(Severity::info, "C")},
         {"Mostly fine", "3 things worth knowing."}},
        {{}, {"Mostly fine", "0 things worth knowing."}},
    };
    for (const auto& c : cases) {
        auto h = diagnosisHeadline(c.findings);
        EXPECT_EQ(H(h.headline, h.subline), c.expected);
    }
}

TEST(Uptime, WholeDaysSinceBootCutTowardZero) {
    const Time current = T;
    // Turns an age in days into a boot time in whole seconds. The cast drops a fraction of a
    // second, which moves the boot earlier by less than a second, too little to reach another day
    // in these cases.
    const auto boot = [&](double daysAgo) {
        return static_cast<std::int64_t>(secondsSince1970(current) - daysAgo * 86'400);
    };
    EXPECT_EQ(uptimeDays(boot(29.9), current), 29);
    // One hour short of 14 days still counts as 13. Rounding to the nearest day would give 14 and
    // bring the restart advice too early.
    EXPECT_EQ(uptimeDays(boot(13 + 23.0 / 24), current), 13);
    EXPECT_EQ(uptimeDays(boot(14), current), 14);
    EXPECT_EQ(uptimeDays(boot(0.5), current), 0);
    // An unknown boot time stays unknown; it must not turn into 0 days.
    EXPECT_EQ(uptimeDays(std::nullopt, current), std::nullopt);
}
