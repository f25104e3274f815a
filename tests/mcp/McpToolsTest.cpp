/*
 * Checks the text each snapshot tool gives, and how the tools treat odd arguments, old data and
 * unreadable files. The fixture puts a snapshot file into a temporary data folder and keeps a
 * decoded copy. A test that needs other data edits the copy and writes it back, because the tools
 * read the file and never see the copy itself. Other tests call the formatting functions directly
 * with values of their own. Expected texts are mostly compared whole, so a change of wording or
 * rounding shows up here.
 */
#include "mcp/McpTools.h"

#include "support/TempDataHome.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace vellicor;

namespace {

class McpTools : public ::testing::Test {
protected:
    // The file and `shared` start from the same text. `fresh` is five seconds after the snapshot's
    // date, well inside the 60 seconds after which a note about old figures is added, so calls
    // made with it give the plain text.
    void SetUp() override {
        home.write("snapshot.json", test::readFixture("tavry/snapshot.json"));
        shared = *decodeJson<SharedSnapshot>(test::readFixture("tavry/snapshot.json"));
        fresh = shared.snapshot.date + std::chrono::seconds(5);
    }
    std::string call(const std::string& name, const Json& args = Json::object()) {
        return callTool(name, args, fresh);
    }
    // Returns the message of a `ToolError`, or a fixed text if the call went through, so a missing
    // error shows up as a failed comparison. Exceptions of other types are not caught.
    std::string failure(const std::string& name, const Json& args = Json::object()) {
        try {
            callTool(name, args, fresh);
        } catch (const ToolError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Takes the part of each line before its first colon, so an app name with a colon would come
    // back cut. It is also used to count lines. Empty text gives no names.
    std::vector<std::string> appNames(const std::string& text) {
        std::vector<std::string> names;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            names.push_back(line.substr(0, line.find(':')));
            // The last line has no line break after it; `substr` has already taken the rest of the
            // text.
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return names;
    }

    test::TempDataHome home;
    SharedSnapshot shared;
    Time fresh;
};

} // namespace

TEST_F(McpTools, Vitals) {
    EXPECT_EQ(call("get_vitals"),
              "CPU: 42% (user 30%, system 12%), load 2.50 / 1.75 / 1.12, 4 cores, AMD Ryzen 7 "
              "5800X\n"
              "Memory: 9.0 GB used of 16.0 GB; pressure Warning; app 6.0 GB, wired 2.0 GB, "
              "compressed 1.0 GB, cached 3.0 GB; swap 512 MB\n"
              "Network: down 2.0 MB/s, up 0 KB/s\n"
              "Disk: read 1.0 MB/s, write 0 KB/s\n"
              "Volume root: 250 GB free of 500 GB\n"
              "Volume USB STICK: 31.0 GB free of 32.0 GB\n"
              "GPU: 42% (AMD Radeon RX 6600), memory 1.0 GB\n"
              "Battery: 80%, on AC, system power 12.3 W, health 95%, 120 cycles, remaining 2h 5m\n"
              "Thermal: CPU 55\u00B0C, GPU \u2014C, state Nominal, fans 1200 rpm, 0 rpm");
}

// Absent parts are handled in two ways: the volume, GPU and battery lines and the list of fans
// disappear, while missing temperatures keep their place with a dash.
TEST_F(McpTools, VitalsOfAMachineWithoutGpuBatteryOrSensors) {
    Snapshot s;
    s.cpu.chip = "Unknown CPU";
    s.memory.pressureLevel = 4;
    s.battery.reset();
    EXPECT_EQ(vitalsText(s), "CPU: 0% (user 0%, system 0%), load 0.00 / 0.00 / 0.00, 0 cores, "
                             "Unknown CPU\n"
                             "Memory: 0 B used of 0 B; pressure Critical; app 0 B, wired 0 B, "
                             "compressed 0 B, cached 0 B; swap 0 B\n"
                             "Network: down 0 KB/s, up 0 KB/s\n"
                             "Disk: read 0 KB/s, write 0 KB/s\n"
                             "Thermal: CPU \u2014C, GPU \u2014C, state Nominal");
    BatteryStats b;
    b.percent = 0.5;
    // 7.25 is exact in binary and lies halfway between two printed values; it comes out as 7.2,
    // not 7.3.
    b.systemWatts = 7.25;
    b.minutesRemaining = 59;
    s.battery = b;
    EXPECT_NE(vitalsText(s).find("\nBattery: 50%, on battery, system power 7.2 W, health 100%, "
                                 "0 cycles, remaining 59m\n"),
              std::string::npos);
    // With no estimate the line stays and says so, instead of leaving the time out.
    s.battery->minutesRemaining.reset();
    EXPECT_NE(vitalsText(s).find("remaining Calculating\u2026\n"), std::string::npos);
}

TEST_F(McpTools, StalenessNoteOnVitalsAndTopAppsOnly) {
    const std::string note =
        "\n(Note: these figures are 61s old \u2014 Vellicor may not be running.)";
    const Time date = shared.snapshot.date;
    // The age is cut to whole seconds and must be above 60: 60.999 seconds gives no note, 61 does.
    // A snapshot dated after now, as two lines down, gives none either.
    EXPECT_EQ(stalenessNote(date, date + std::chrono::milliseconds(60999)), "");
    EXPECT_EQ(stalenessNote(date, date + std::chrono::seconds(61)), note);
    EXPECT_EQ(stalenessNote(date, date - std::chrono::seconds(600)), "");

    const Time late = date + std::chrono::seconds(61);
    for (const char* tool : {"get_vitals", "top_apps"}) {
        auto text = callTool(tool, Json::object(), late);
        // The note has to be the very end of the text, so it is compared with the tail of the same
        // length.
        EXPECT_EQ(text.substr(text.size() - note.size()), note) << tool;
        EXPECT_EQ(callTool(tool, Json::object(), date + std::chrono::seconds(60)).find("(Note"),
                  std::string::npos);
    }
    const std::pair<const char*, Json> others[] = {{"dev_servers", Json::object()},
                                                   {"coding_agents", Json::object()},
                                                   {"find_process", {{"query", "code"}}}};
    for (const auto& [tool, args] : others)
        EXPECT_EQ(callTool(tool, args, late).find("(Note"), std::string::npos) << tool;
}

TEST_F(McpTools, TopAppsLimitAndSortArguments) {
    // With 60 more apps the list is longer than the upper limit of 50, so a cut at 50 can be seen.
    for (int i = 0; i < 60; ++i) {
        AppUsage a;
        a.id = "pid:" + std::to_string(9000 + i);
        a.name = "filler" + std::to_string(i);
        shared.snapshot.apps.push_back(a);
    }
    home.write("snapshot.json", *encodeJson(shared));
    // Whole numbers are pulled into 1 to 50, so 0 gives 1 and 51 gives 50, and 4.0 counts as
    // whole. Everything else gives the default of 10. The last rows mark the edge: the largest
    // signed 64-bit number is still pulled down to 50, while 1e300 and the largest unsigned one do
    // not fit that type and count as not given.
    const std::pair<Json, size_t> limits[] = {
        {Json::object(), 10},
        {{{"limit", 3}}, 3},
        {{{"limit", 0}}, 1},
        {{{"limit", -7}}, 1},
        {{{"limit", 51}}, 50},
        {{{"limit", 2.5}}, 10},
        {{{"limit", 4.0}}, 4},
        {{{"limit", "3"}}, 10},
        {{{"limit", true}}, 10},
        {{{"limit", nullptr}}, 10},
        {{{"limit", 1e300}}, 10},
        {{{"limit", -1e300}}, 10},
        {{{"limit", 9223372036854775807LL}}, 50},
        {{{"limit", 18446744073709551615ULL}}, 10},
    };
    for (const auto& [args, count] : limits)
        EXPECT_EQ(appNames(call("top_apps", args)).size(), count) << args.dump();

    // Runs the tool and keeps the top name only, enough to see which key was used. Keys are
    // case-sensitive, so "Memory" below is an unknown one.
    auto first = [&](const Json& args) { return appNames(call("top_apps", args))[0]; };
    EXPECT_EQ(first(Json::object()), "Firefox");
    EXPECT_EQ(first({{"sort_by", "memory"}}), "Code");
    EXPECT_EQ(first({{"sort_by", "disk"}}), "A name that is much longer than thirty characters");
    EXPECT_EQ(first({{"sort_by", "network"}}), "Firefox");
    EXPECT_EQ(first({{"sort_by", "energy"}}), "A name that is much longer than thirty characters");
    EXPECT_EQ(first({{"sort_by", "Memory"}}), "Firefox"); // unknown keys order by CPU
    EXPECT_EQ(first({{"sort_by", 3}}), "Firefox");

    // Equal keys keep the file's order.
    auto byCpu = appNames(call("top_apps", {{"limit", 5}}));
    // The order must come from a stable sort; an unstable one could swap these two.
    EXPECT_EQ(byCpu[3], "Exactly thirty characters app!");
    EXPECT_EQ(byCpu[4], "python3");
}

TEST_F(McpTools, AppLines) {
    // The CPU figure has no decimal at 45% but one at 0.5%. The count is always followed by
    // "processes", even for 1.
    EXPECT_EQ(appLine(shared.snapshot.apps[0]),
              "Firefox: CPU 45% (100% = one core), memory 2.0 GB, energy \u22480.0 W, disk 3.0 "
              "KB/s, network 513 KB/s, 3 processes [firefox-esr]");
    EXPECT_EQ(appLine(shared.snapshot.apps[3]),
              "Exactly thirty characters app!: CPU 0.5% (100% = one core), memory 50.0 MB, "
              "energy \u22480.0 W, disk 0 KB/s, network 0 KB/s, 1 processes");
    Snapshot empty;
    // No apps give empty text, not a message as the tools for servers and agents do.
    EXPECT_EQ(topAppsText(empty, "cpu", 10), "");
}

// An unknown project or folder prints as a question mark. The second half also shows that the file
// is read anew on each call, since the same tool has to notice the emptied list.
TEST_F(McpTools, DevServers) {
    EXPECT_EQ(call("dev_servers"),
              "port 3000 (127.0.0.1) \u2014 node, pid 201, project shop, folder "
              "/home/dev/projects/shop, busy\n"
              "port 8080 (all interfaces) \u2014 python3, pid 501, project ?, folder ?, idle");
    shared.ports.clear();
    home.write("snapshot.json", *encodeJson(shared));
    EXPECT_EQ(call("dev_servers"), "Nothing of the user's is listening on a TCP port.");
}

TEST_F(McpTools, CodingAgents) {
    AgentChild child{1, "make", 0, 0};
    // Twenty children are more than the tool lists: the head line still says 20, but only 15 lines
    // follow it.
    shared.agents[1].children.assign(20, child);
    home.write("snapshot.json", *encodeJson(shared));
    auto text = call("coding_agents");
    auto blocks = text.find("\n\n");
    ASSERT_NE(blocks, std::string::npos);
    // A blank line parts the agents. The split takes all that follows the first one as the second
    // block, so it holds only while the snapshot has two agents.
    auto first = text.substr(0, blocks), second = text.substr(blocks + 2);
    EXPECT_EQ(first.substr(0, first.find('\n')),
              "Claude Code \u2014 pid 900, folder /home/dev/projects/shop, CPU 16%, memory 600 MB, "
              "12 child processes");
    // The first block has no line break at its end, so 12 breaks mean the head line and 12 lines
    // for its 12 children.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 12);
    EXPECT_NE(first.find("\n  \u2022 1011: node worker.js --id 11"), std::string::npos);
    EXPECT_EQ(second.substr(0, second.find('\n')),
              "Codex \u2014 pid 950, folder ?, CPU 0.2%, memory 80.0 MB, 20 child processes");
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 15);

    shared.agents.clear();
    home.write("snapshot.json", *encodeJson(shared));
    EXPECT_EQ(call("coding_agents"), "No coding agents are running.");
}

// The query is trimmed and compared without regard to case. The digits 50 find nothing although
// pid 501 begins with them. A process that belongs to no listed app shows a dash.
TEST_F(McpTools, FindProcess) {
    const std::pair<Json, std::string> cases[] = {
        {{{"query", "  WEB content\t"}},
         "Web Content \u2014 pid 101, parent 100, CPU 10%, memory 512 MB, app Firefox\n"
         "Web Content \u2014 pid 102, parent 100, CPU 5.0%, memory 512 MB, app Firefox"},
        {{{"query", "501"}}, "python3 \u2014 pid 501, parent 500, CPU 0.0%, memory 100 MB, app -"},
        {{{"query", "777"}}, "cron \u2014 pid 777, parent 1, CPU 0.0%, memory 4.0 MB, app -"},
        {{{"query", "50"}},
         "No running process matches \u201C50\u201D (only the busiest 300 are "
         "listed)."}, // a pid matches only whole
        {{{"query", "ruby"}},
         "No running process matches \u201Cruby\u201D (only the busiest 300 "
         "are listed)."},
        {{{"query", "firefox"}, {"limit", 1}},
         "firefox-esr \u2014 pid 100, parent 1, CPU 30%, memory 1.0 GB, app Firefox"},
    };
    for (const auto& [args, text] : cases)
        EXPECT_EQ(call("find_process", args), text) << args.dump();

    // A query of white space only counts as missing, and so does a number: 101 has to be sent as a
    // string to be searched for.
    for (const Json& args :
         {Json::object(), Json{{"query", " \t "}}, Json{{"query", 101}}, Json{{"query", nullptr}}})
        EXPECT_EQ(failure("find_process", args), "query is required") << args.dump();
}

// The pids run from 2000 to 2039. The query 2039 finds the process at index 5 by its new name and
// worker39 by its pid, in the order of the file: two lines, so one line break.
TEST_F(McpTools, FindProcessMatchesDigitsInNamesAndListsAtMost25) {
    shared.snapshot.processes.clear();
    for (int i = 0; i < 40; ++i) {
        ProcessUsage p;
        p.pid = 2000 + i;
        p.name = "worker" + std::to_string(i);
        shared.snapshot.processes.push_back(p);
    }
    shared.snapshot.processes[5].name = "job-2039"; // the name holds another pid's digits
    home.write("snapshot.json", *encodeJson(shared));
    auto text = call("find_process", {{"query", "2039"}});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.substr(0, 8), "job-2039");
    EXPECT_NE(text.find("\nworker39 \u2014 pid 2039"), std::string::npos);

    text = call("find_process", {{"query", "WORKER"}});
    // 39 names match, but 25 lines are listed. They run from worker0 to worker25, as worker5 has
    // been renamed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
    // The space after the number keeps worker0 apart from longer names.
    EXPECT_EQ(text.substr(0, 8), "worker0 ");
    EXPECT_NE(text.find("\nworker25 "), std::string::npos); // the 25th match, after job-2039
    EXPECT_EQ(text.find("worker26 "), std::string::npos);
}

// Counts the lines of each tool's answer with the normal data, then fills the texts with control
// characters and asks again. The counts must not change, as an extra line could pass for a row of
// its own, and no control character may remain in the answer.
TEST_F(McpTools, OutsideTextCannotForgeLinesOrReachATerminal) {
    const char* tools[] = {"get_vitals", "top_apps", "dev_servers", "coding_agents"};
    auto lineCount = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    };
    std::map<std::string, long> lines;
    for (const char* tool : tools)
        lines[tool] = lineCount(call(tool));

    // Every text that comes from another process or the system.
    const std::string forged = "nl\nfake,99\r\t\x1b[2J\x07\x7F\xC2\x9B";
    auto& s = shared.snapshot;
    // The first volume and the GPU are reached without a check, so the snapshot in use must have
    // both.
    s.cpu.chip = s.disk.volumes[0].name = s.gpu->name = s.sensors.thermalState = forged;
    for (auto& a : s.apps)
        a.name = *(a.bundleID = forged);
    for (auto& p : s.processes)
        p.name = forged;
    for (auto& p : shared.ports)
        p.address = p.command = *(p.project = forged) = *(p.directory = forged);
    for (auto& a : shared.agents) {
        a.tool = *(a.directory = forged);
        for (auto& child : a.children)
            child.command = forged;
    }
    home.write("snapshot.json", *encodeJson(shared));

    auto controlFree = [](const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Where `char` is signed, bytes from 0x80 up would be negative and would count as
            // below 0x20 without the cast.
            const auto c = static_cast<unsigned char>(text[i]);
            // The line feed is let through because it parts the lines; extra ones are caught by
            // the line count instead.
            if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
            // U+0080 to U+009F are written as 0xC2 and a byte from 0x80 to 0x9F. The mask keeps
            // the top three bits: 0x9B gives 0x80 and is refused, while 0xA0, the no-break space,
            // passes.
            if (c == 0xC2 && i + 1 < text.size() && (text[i + 1] & 0xE0) == 0x80) return false;
        }
        return true;
    };
    for (const char* tool : tools) {
        const std::string text = call(tool);
        EXPECT_EQ(lineCount(text), lines[tool]) << tool;
        EXPECT_TRUE(controlFree(text)) << tool;
    }
    const std::string found = call("find_process", {{"query", "fake,99"}});
    EXPECT_TRUE(controlFree(found));
    // Every process now has the forged name, so all of them match, up to the 25 that are listed.
    // The last line has no line break, hence the 1 added.
    EXPECT_EQ(lineCount(found) + 1, static_cast<long>(std::min<size_t>(s.processes.size(), 25)));
    // Each control character becomes one replacement character, and the text around it stays.
    EXPECT_TRUE(found.starts_with("nl\uFFFDfake,99\uFFFD\uFFFD")) << found;
}

// A process without a group and one whose group is not in the map both end in a dash; only a known
// id gives a name.
TEST_F(McpTools, ProcessLineAppNames) {
    ProcessUsage p;
    p.pid = 5;
    p.ppid = 1;
    p.name = "helper";
    std::unordered_map<std::string, std::string> names = {{"id-a", "App A"}};
    EXPECT_EQ(processLine(p, names), "helper \u2014 pid 5, parent 1, CPU 0.0%, memory 0 B, app -");
    p.groupID = "id-a";
    EXPECT_EQ(processLine(p, names), "helper \u2014 pid 5, parent 1, CPU 0.0%, memory 0 B, app "
                                     "App A");
    p.groupID = "id-b";
    EXPECT_TRUE(processLine(p, names).ends_with(", app -"));

    // Duplicate app ids do not fail the search.
    shared.snapshot.apps.push_back(shared.snapshot.apps[0]);
    // Two apps now share one id. The lookup must keep the name of the first, Firefox, and not fail
    // or take the later one.
    shared.snapshot.apps.back().name = "Second";
    EXPECT_NE(findProcessText(shared.snapshot, "firefox-esr").find("app Firefox"),
              std::string::npos);
}

// A file that is cut short, has a wrong type, is null or is empty gives the same message as one
// that is absent.
TEST_F(McpTools, UnreadableSnapshotsAreToolErrors) {
    const std::string message = "Vellicor isn't running. Ask the user to open Vellicor.";
    for (const char* name : {"snapshot-truncated.json", "snapshot-wrong-type.json",
                             "snapshot-null.json", "snapshot-empty.json"}) {
        home.write("snapshot.json", test::readFixture(std::string("tavry/") + name));
        for (const char* tool : {"get_vitals", "top_apps", "dev_servers", "coding_agents"})
            EXPECT_EQ(failure(tool), message) << name << " " << tool;
        // The query has to be valid here, or the error could be about the query and not the
        // snapshot.
        EXPECT_EQ(failure("find_process", {{"query", "x"}}), message) << name;
    }
    std::filesystem::remove(home.sharedFolder() / "snapshot.json");
    EXPECT_EQ(failure("get_vitals"), message);
    // The snapshot is gone at this point, yet the message names the tool, so an unknown name is
    // reported ahead of the missing file.
    EXPECT_EQ(failure("not_a_tool"), "Unknown tool not_a_tool");
}
