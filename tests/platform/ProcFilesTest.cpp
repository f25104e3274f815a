/*
 * Feeds sample text in the formats of the kernel's process files to the parsers and compares the
 * fields. The parsers work on text alone, so no running process or fixture folder is needed, and
 * input that is cut short or malformed gives an empty optional. The last two tests lead from a
 * process to its app: unitCgroup finds the systemd unit in a cgroup path, and appIdsOfUnit turns a
 * unit's name into possible app ids.
 */
#include "platform/ProcFiles.h"

#include "model/TextFields.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// Joins a varying pid and name to a fixed tail, so the test can expect the same figures from every
// line that parses.
std::string statLine(std::string_view head) {
    // Fields after the name: state ppid ... minflt(10) cminflt majflt cmajflt utime(14) stime(15)
    // cutime cstime ... threads(20) ... start(22).
    return std::string(head) +
           " S 77 1 1 0 -1 4194304 10 7 2 1 250 50 30 12 20 0 3 0 5000 1000 200 0 0 0 0 0\n";
}

} // namespace

TEST(ProcFiles, StatTable) {
    struct Case {
        std::string text;
        std::optional<std::string> name; // absent: no record
    };
    // In "4242 (x) S" the state letter is at index 9, so the replace call turns it into "SS".
    const Case cases[] = {
        {statLine("4242 (editor)"), "editor"},
        // A name may hold blanks and parentheses: it runs to the last ")".
        {statLine("4242 (a) (b c)"), "a) (b c"},
        {statLine("4242 ()"), ""},
        {"4242 (editor) S 77 1 1 0\n", std::nullopt},                 // cut short
        {"4242 editor S 77 1 1 0 -1 4194304 10 0 0\n", std::nullopt}, // no parentheses
        {statLine("4242 (x)").replace(9, 1, "SS"), std::nullopt},     // state not one letter
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto st = parseProcStat(c.text);
        // Stops when one side has a record and the other has not. After that, an empty result is
        // the expected one and has no fields to compare.
        ASSERT_EQ(st.has_value(), c.name.has_value());
        if (!st) continue;
        EXPECT_EQ(st->name, *c.name);
        EXPECT_EQ(st->state, 'S');
        EXPECT_EQ(st->ppid, 77);
        EXPECT_EQ(st->minorFaults, 10u);
        EXPECT_EQ(st->majorFaults, 2u);
        // Minor and major faults of ended children added up: cminflt 7 + cmajflt 1.
        EXPECT_EQ(st->childFaults, 8u);
        EXPECT_EQ(st->userTicks, 250u);
        EXPECT_EQ(st->systemTicks, 50u);
        // User and system time of ended children added up: cutime 30 + cstime 12.
        EXPECT_EQ(st->childTicks, 42u);
        EXPECT_EQ(st->threads, 3);
        EXPECT_EQ(st->startTicks, 5000u);
    }
}

TEST(ProcFiles, StatmIoAndStatusTables) {
    // The second and third columns are the resident and shared sizes, counted in pages and not in
    // bytes.
    auto statm = parseProcStatm("50000 3000 1000 100 0 2000 0\n");
    ASSERT_TRUE(statm);
    EXPECT_EQ(statm->residentPages, 3000u);
    EXPECT_EQ(statm->sharedPages, 1000u);
    EXPECT_FALSE(parseProcStatm("50000 3000\n"));
    EXPECT_FALSE(parseProcStatm("a b c d e f g\n"));

    const std::string io = "rchar: 99\nwchar: 88\nsyscr: 1\nsyscw: 2\nread_bytes: 4096\n"
                           "write_bytes: 8192\ncancelled_write_bytes: 0\n";
    auto parsed = parseProcIo(io);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->readBytes, 4096u); // storage bytes, not rchar
    EXPECT_EQ(parsed->writeBytes, 8192u);
    // Without a write_bytes line there is no record at all, so a missing figure cannot pass for
    // zero bytes written.
    EXPECT_FALSE(parseProcIo("rchar: 99\nread_bytes: 4096\n"));

    struct SchedstatCase {
        std::string text;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> runTime; // nanoseconds, runs
    };
    // The first and third columns are used: nanoseconds on a processor and the number of runs. The
    // middle one, time spent waiting to run, is skipped, yet a line with only two columns is
    // refused.
    const SchedstatCase schedstats[] = {
        {"8577648 15635714 162\n", {{8577648, 162}}},
        {"0 0 0\n", {{0, 0}}},
        {"8577648 15635714\n", std::nullopt},
        {"x 1 2\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : schedstats) {
        SCOPED_TRACE(c.text);
        auto st = parseProcSchedstat(c.text);
        ASSERT_EQ(st.has_value(), c.runTime.has_value());
        if (!st) continue;
        EXPECT_EQ(st->runNanos, c.runTime->first);
        EXPECT_EQ(st->timesRun, c.runTime->second);
    }

    struct StatusCase {
        std::string text;
        std::optional<std::uint32_t> uid;
        std::optional<std::uint64_t> peak;
    };
    // The Uid line lists the real, effective, saved and file system ids, and the second is taken:
    // 1000, not 1001. The peak is turned into bytes, 16000 kB giving 16384000. In the third row,
    // "Uid:" inside the name is no match because it does not start a line, and a size in MB is
    // refused.
    const StatusCase statuses[] = {
        {"Name:\tx\nUid:\t1001\t1000\t1000\t1000\nVmHWM:\t   16000 kB\n", 1000, 16000u * 1024},
        {"Name:\tx\nUid:\t0\t0\t0\t0\n", 0, std::nullopt}, // kernel threads have no VmHWM
        {"Name:\tUid: 5\nVmHWM:\t12 MB\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.text);
        // The two are parsed independently, so a missing peak does not hide the user id.
        EXPECT_EQ(parseStatusUid(c.text), c.uid);
        EXPECT_EQ(parseStatusPeak(c.text), c.peak);
    }

    EXPECT_EQ(parseBootTime("cpu 1 2 3\nintr 0\nbtime 1700000000\nprocesses 9\n"), 1700000000);
    EXPECT_FALSE(parseBootTime("cpu 1 2 3\n"));
}

TEST(ProcFiles, UnitCgroupTable) {
    using Kind = ProcessUnit::Kind;
    const std::string user = "/user.slice/user-1000.slice/user@1000.service/";
    const std::string app = user + "app.slice/";
    using Ids = std::vector<std::string>;
    struct Case {
        std::string text;
        std::optional<std::string> path;
        // The defaults describe an app unit in the unified hierarchy without slice ids, so a row
        // spells out only what differs.
        Kind kind = Kind::app;
        bool unified = true;
        Ids sliceIds = {};
    };
    const Case cases[] = {
        {"0::" + app + "app-gnome-firefox-4242.scope\n", app + "app-gnome-firefox-4242.scope"},
        // Sub-groups a unit makes stay in it; the outermost app unit counts.
        {"0::" + app + "app-org.kde.konsole@x1.service/tab-3\n",
         app + "app-org.kde.konsole@x1.service"},
        {"0::" + app + "app-x-1.scope/app-y-2.scope\n", app + "app-x-1.scope"},
        {"0::" + app + "snap.firefox.firefox-0b3c4e2a-1111-2222-3333-444455556666.scope\n",
         app + "snap.firefox.firefox-0b3c4e2a-1111-2222-3333-444455556666.scope"},
        // Not app units: the innermost unit of the path.
        {"0::/user.slice/user-1000.slice/session-2.scope\n",
         "/user.slice/user-1000.slice/session-2.scope", Kind::scope},
        {"0::/system.slice/cron.service\n", "/system.slice/cron.service", Kind::service},
        {"0::/system.slice/docker.service/sub/deeper\n", "/system.slice/docker.service",
         Kind::service},
        {"0::" + app + "pipewire.service\n", app + "pipewire.service", Kind::service},
        {"0::" + user + "init.scope\n", user + "init.scope", Kind::manager},
        {"0::/init.scope\n", "/init.scope", Kind::manager},
        // A terminal that keeps its server and its tabs in a slice of its own.
        {"0::" + app + "app-org.gnome.Terminal.slice/vte-spawn-1a2b.scope\n",
         app + "app-org.gnome.Terminal.slice/vte-spawn-1a2b.scope", Kind::scope, true,
         Ids{"org.gnome.Terminal"}},
        {"0::" + app + "app-org.gnome.Terminal.slice/gnome-terminal-server.service\n",
         app + "app-org.gnome.Terminal.slice/gnome-terminal-server.service", Kind::service, true,
         Ids{"org.gnome.Terminal"}},
        // systemd's own slices name no app.
        {"0::" + user + "app-graphical.slice/x.service\n", user + "app-graphical.slice/x.service",
         Kind::service},
        // No unit: a container's root, the app slice itself.
        {"0::/\n", std::nullopt},
        {"0::" + user + "app.slice\n", user.substr(0, user.size() - 1), Kind::service},
        // Hybrid and legacy machines: systemd's named hierarchy.
        {"12:pids:/\n1:name=systemd:" + app + "app-gnome-gimp-77.scope\n0::/\n",
         app + "app-gnome-gimp-77.scope", Kind::app, false},
        {"9:name=systemd:/\n0::/\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto unit = unitCgroup(c.text);
        ASSERT_EQ(unit.has_value(), c.path.has_value());
        if (!unit) continue;
        EXPECT_EQ(unit->path, *c.path);
        EXPECT_EQ(unit->kind, c.kind);
        // False when the path came from the "name=systemd" line. In that row the unified "0::"
        // line is there too, but holds only "/".
        EXPECT_EQ(unit->unified, c.unified);
        EXPECT_EQ(unit->sliceAppIds, c.sliceIds);
    }
}

TEST(ProcFiles, AppIdsOfUnitTable) {
    using Ids = std::vector<std::string>;
    struct Case {
        std::string unit;
        Ids ids;
    };
    // "\x2d" is systemd's escape for a dash inside a name, so the name must be split at its dashes
    // before it is decoded. "app-gnome-firefox\x2desr-4242.scope" splits into gnome,
    // firefox\x2desr and 4242, and the middle part then becomes firefox-esr; decoding first would
    // give four parts. What follows "@" is dropped. A snap unit gives package and app joined by
    // "_", without the trailing unique id, whether a dash or a dot comes before that id.
    const Case cases[] = {
        {"app-gnome-firefox\\x2desr-4242.scope", {"gnome", "firefox-esr", "4242"}},
        {"app-flatpak-org.mozilla.firefox-12345.scope",
         {"flatpak", "org.mozilla.firefox", "12345"}},
        {"app-org.kde.konsole@0a1b2c.service", {"org.kde.konsole"}},
        {"app-org.gnome.Nautilus.service", {"org.gnome.Nautilus"}},
        {"snap.firefox.firefox-0b3c4e2a-1111-2222-3333-444455556666.scope", {"firefox_firefox"}},
        {"snap.code.code-url-handler.0b3c4e2a-1111-2222-3333-444455556666.scope",
         {"code_code-url-handler"}},
        {"snap.nodot.scope", {}},
        {"session-2.scope", {}},
        {"app-gnome-x.slice", {}},
        {"app-org.gnome.Terminal.slice", {"org.gnome.Terminal"}},
        {"app-dbus\\x2d:1.2\\x2dorg.gnome.Clocks.slice", {"dbus-:1.2-org.gnome.Clocks"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(appIdsOfUnit(c.unit), c.ids);
    }
}
