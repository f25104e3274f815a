/*
 * Answers tool calls with plain text built from the published snapshot or the minute history.
 * callTool picks the branch by name, reads the arguments, loads a new snapshot where the tool
 * needs one and passes it to a text builder. An optional argument of the wrong type falls back to
 * its default, while a call that cannot be answered ends in a ToolError. Nothing is kept between
 * calls except the tool list, which is built once.
 */
#include "mcp/McpTools.h"

#include "mcp/HistoryTool.h"
#include "model/AppOrder.h"
#include "model/Formatters.h"
#include "model/SharedFolder.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr const char* kNotRunning = "Vellicor isn't running. Ask the user to open Vellicor.";

// Percent of one core: "9.5%", "150%".
std::string corePercent(double percent) {
    return formatPercent(percent);
}

// A fraction as a whole percent: 0.5 -> "50%".
std::string share(double fraction) {
    // Not capped: 1.2 gives "120%", so a caller that wants 100% at most clamps first, as
    // vitalsText does.
    return formatFixed(fraction * 100, 0) + "%";
}

std::string size(double bytes) {
    return formatBytes(bytes);
}

// Names, paths and commands come from other processes and the system: a line feed or an
// escape in one must not start a line of its own in the answer or reach a terminal.
std::string plain(std::string_view outside) {
    return replacingControlCharacters(outside);
}

std::string temperature(const std::optional<double>& celsius) {
    return celsius ? formatFixed(*celsius, 0) + "\u00B0" : "\u2014";
}

// Blanks and tabs only: a line break inside a query is part of it.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A missing argument, or one that is no whole number such as 2.5 or "10", gives the fallback,
// whereas a whole number out of range moves to the nearest bound: with 1 to 50, a limit of 500
// becomes 50 and 0 becomes 1. std::clamp needs low to be no greater than high.
std::int64_t boundedWhole(const Json& arguments, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high) {
    std::int64_t value = fallback;
    if (auto it = arguments.find(name); it != arguments.end())
        if (auto n = wholeNumber(*it)) value = *n;
    return std::clamp(value, low, high);
}

Json property(const char* type, const char* description) {
    return Json{{"type", type}, {"description", description}};
}

Json tool(const char* name, const char* description, Json properties) {
    return Json{{"name", name},
                {"description", description},
                {"inputSchema", Json{{"type", "object"}, {"properties", std::move(properties)}}}};
}

// The names must match those callTool compares, and the ranges and defaults in the descriptions
// repeat the numbers it passes to boundedWhole, so change both together.
Json buildToolDefinitions() {
    Json sortBy = property("string", "Default cpu");
    // The keys appRank knows, plus cpu, its fallback. The list only informs the client: callTool
    // does not check against it, so an unknown key ranks by CPU.
    sortBy["enum"] = Json::array({"cpu", "memory", "energy", "disk", "network"});
    Json findProcess = tool("find_process",
                            "Find processes by name or PID and show their CPU, memory, parent and "
                            "app group.",
                            Json{{"query", property("string", "Name fragment or PID")}});
    findProcess["inputSchema"]["required"] = Json::array({"query"});
    return Json::array({
        tool("get_vitals",
             "How the user's computer is doing right now: CPU, memory and pressure, network, disk, "
             "GPU, battery and power, temperatures and fans.",
             Json::object()),
        tool("top_apps",
             "The apps using the most of a resource right now. Helper processes are grouped "
             "under their app.",
             Json{{"sort_by", sortBy}, {"limit", property("integer", "1\u201350, default 10")}}),
        tool("dev_servers",
             "Local dev servers and other listening TCP ports owned by the user, with project "
             "folder and whether each is idle.",
             Json::object()),
        tool("coding_agents",
             "Running coding-agent sessions (Claude Code, Codex, Cursor Agent, Gemini CLI\u2026), "
             "their folders, resource use and the processes they started.",
             Json::object()),
        findProcess,
        tool("history",
             "Averages and peaks of CPU, memory, network, disk, power and temperature over the "
             "last N hours (from minute readings).",
             Json{{"hours", property("integer", "1\u20138760, default 24")}}),
    });
}

// The separator goes between items only, so one item comes back bare and an empty list gives an
// empty string.
template <class T>
std::string joinLines(const std::vector<T>& items, auto line, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += line(items[i]);
    }
    return out;
}

} // namespace

const Json& toolDefinitions() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid; the language makes this first build happen once even with several threads.
    static const Json definitions = buildToolDefinitions();
    return definitions;
}

std::optional<std::int64_t> wholeNumber(const Json& value) {
    // Unsigned comes first because the library counts unsigned numbers as integers too, and
    // reading 2^63 as signed would not give its value.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // A whole number may arrive as 10.0 or 1e1, which parse as floats; both give 10, while 2.5 is
    // refused. The range test must precede the cast, whose result is undefined for values that do
    // not fit.
    if (value.is_number_float()) {
        double d = value.get<double>();
        // -2^63 is the lowest value; 2^63 is already out of range.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 ||
            d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

SharedSnapshot loadSharedSnapshot() {
    auto shared = decodeJsonFile<SharedSnapshot>(sharedFolderURL() / "snapshot.json");
    if (!shared) throw ToolError(kNotRunning);
    return std::move(*shared);
}

std::string stalenessNote(Time snapshotDate, Time now) {
    // Cut to whole seconds toward zero, so 60.9 s counts as 60 and gets no note; a snapshot dated
    // later than now has a negative age and gets none either.
    auto age = std::chrono::duration_cast<std::chrono::seconds>(now - snapshotDate).count();
    if (age < 61) return "";
    return "\n(Note: these figures are " + std::to_string(age) +
           "s old \u2014 Vellicor may not be running.)";
}

std::string appLine(const AppUsage& app) {
    // Disk and network are sums of both directions, the same sums appRank sorts by, so the lines
    // agree with the order of top_apps.
    std::string line =
        plain(app.name) + ": CPU " + corePercent(app.cpu) + " (100% = one core), memory " +
        size(static_cast<double>(app.memory)) + ", energy \u2248" + formatFixed(app.energy, 1) +
        " W, disk " + formatRate(app.diskRead + app.diskWrite) + ", network " +
        formatRate(app.netIn + app.netOut) + ", " + std::to_string(app.pids.size()) + " processes";
    if (app.bundleID) line += " [" + plain(*app.bundleID) + "]";
    return line;
}

std::string portLine(const ListeningPort& p) {
    return "port " + std::to_string(p.port) + " (" + plain(p.address) + ") \u2014 " +
           plain(p.command) + ", pid " + std::to_string(p.pid) + ", project " +
           plain(p.project.value_or("?")) + ", folder " + plain(p.directory.value_or("?")) + ", " +
           (p.idle ? "idle" : "busy");
}

std::string agentBlock(const AgentSession& s) {
    std::string block = plain(s.tool) + " \u2014 pid " + std::to_string(s.pid) + ", folder " +
                        plain(s.directory.value_or("?")) + ", CPU " + corePercent(s.cpu) +
                        ", memory " + size(static_cast<double>(s.memory)) + ", " +
                        std::to_string(s.children.size()) + " child processes";
    // The count above covers all children but the list stops at 15: a session with 40 says 40
    // child processes and lists 15.
    size_t shown = std::min<size_t>(s.children.size(), 15);
    for (size_t i = 0; i < shown; ++i)
        block +=
            "\n  \u2022 " + std::to_string(s.children[i].pid) + ": " + plain(s.children[i].command);
    return block;
}

std::string processLine(const ProcessUsage& p,
                        const std::unordered_map<std::string, std::string>& appNames) {
    // The dash stays both for a process without a group and for a group whose id no app in the map
    // has.
    std::string app = "-";
    if (p.groupID)
        if (auto it = appNames.find(*p.groupID); it != appNames.end()) app = plain(it->second);
    return plain(p.name) + " \u2014 pid " + std::to_string(p.pid) + ", parent " +
           std::to_string(p.ppid) + ", CPU " + corePercent(p.cpu) + ", memory " +
           size(static_cast<double>(p.memory)) + ", app " + app;
}

std::string findProcessText(const Snapshot& snapshot, std::string_view query) {
    std::unordered_map<std::string, std::string> appNames;
    for (const auto& app : snapshot.apps)
        appNames.emplace(app.id, app.name); // the first of duplicate ids wins
    std::vector<const ProcessUsage*> matches;
    const CaseInsensitiveSearch search(query);
    for (const auto& p : snapshot.processes) {
        // The PID must match as a whole, so "12" finds pid 12 but not pid 123 by number; the name
        // test still runs for a query of digits.
        if (std::to_string(p.pid) == query || search.foundIn(p.name)) matches.push_back(&p);
        if (matches.size() == 25) break;
    }
    if (matches.empty())
        return "No running process matches \u201C" + std::string(query) +
               "\u201D (only the busiest 300 are listed).";
    return joinLines(
        matches, [&](const ProcessUsage* p) { return processLine(*p, appNames); }, "\n");
}

std::string topAppsText(const Snapshot& snapshot, std::string_view key, std::int64_t limit) {
    // A copy, because the snapshot is const and sorting reorders the list. Sorting must come
    // before the cut, or the largest apps could be dropped.
    std::vector<AppUsage> apps = snapshot.apps;
    sortApps(apps, key);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number; a
    // negative limit leaves the list whole.
    if (limit >= 0 && static_cast<std::uint64_t>(limit) < apps.size())
        apps.resize(static_cast<size_t>(limit));
    return joinLines(apps, appLine, "\n");
}

std::string vitalsText(const Snapshot& s) {
    std::vector<std::string> lines;
    const auto& c = s.cpu;
    // Only the total is capped: user 0.7 and system 0.35 give 100% in all, beside 70% and 35%.
    lines.push_back("CPU: " + share(std::min(c.user + c.system, 1.0)) + " (user " + share(c.user) +
                    ", system " + share(c.system) + "), load " + formatFixed(c.load1, 2) + " / " +
                    formatFixed(c.load5, 2) + " / " + formatFixed(c.load15, 2) + ", " +
                    std::to_string(c.cores.size()) + " cores, " + plain(c.chip));

    const auto& m = s.memory;
    // Converted one by one so that the sum is made in floating point; cached memory is listed
    // apart and not counted as used.
    double used = static_cast<double>(m.app) + static_cast<double>(m.wired) +
                  static_cast<double>(m.compressed);
    // Levels other than 2 and 4 read as Normal, unknown ones included.
    std::string pressure = m.pressureLevel == 2   ? "Warning"
                           : m.pressureLevel == 4 ? "Critical"
                                                  : "Normal";
    lines.push_back("Memory: " + size(used) + " used of " + size(static_cast<double>(m.total)) +
                    "; pressure " + pressure + "; app " + size(static_cast<double>(m.app)) +
                    ", wired " + size(static_cast<double>(m.wired)) + ", compressed " +
                    size(static_cast<double>(m.compressed)) + ", cached " +
                    size(static_cast<double>(m.cached)) + "; swap " +
                    size(static_cast<double>(m.swapUsed)));

    lines.push_back("Network: down " + formatRate(s.network.inRate) + ", up " +
                    formatRate(s.network.outRate));
    lines.push_back("Disk: read " + formatRate(s.disk.readRate) + ", write " +
                    formatRate(s.disk.writeRate));
    for (const auto& v : s.disk.volumes)
        lines.push_back("Volume " + plain(v.name) + ": " + size(static_cast<double>(v.available)) +
                        " free of " + size(static_cast<double>(v.total)));

    if (const auto& g = s.gpu)
        lines.push_back("GPU: " + share(g->utilization) + " (" + plain(g->name) + "), memory " +
                        size(static_cast<double>(g->memoryInUse)));

    if (const auto& b = s.battery) {
        // Charging wins over mains power, so "on AC" means plugged in without charging.
        std::string state = b->isCharging ? "charging" : (b->onAC ? "on AC" : "on battery");
        std::string power = b->systemWatts ? formatFixed(*b->systemWatts, 1) + " W" : "\u2014";
        lines.push_back("Battery: " + share(b->percent) + ", " + state + ", system power " + power +
                        ", health " + share(b->health) + ", " + std::to_string(b->cycleCount) +
                        " cycles, remaining " + formatMinutes(b->minutesRemaining));
    }

    const auto& t = s.sensors;
    std::string thermal = "Thermal: CPU " + temperature(t.cpuTemperature) + "C, GPU " +
                          temperature(t.gpuTemperature) + "C, state " + plain(t.thermalState);
    if (!t.fans.empty()) {
        thermal += ", fans ";
        thermal += joinLines(
            t.fans, [](const FanStats& f) { return formatFixed(f.rpm, 0) + " rpm"; }, ", ");
    }
    lines.push_back(thermal);
    return joinLines(
        lines, [](const std::string& l) { return l; }, "\n");
}

std::string callTool(std::string_view name, const Json& arguments, Time now) {
    if (name == "get_vitals") {
        SharedSnapshot shared = loadSharedSnapshot();
        return vitalsText(shared.snapshot) + stalenessNote(shared.snapshot.date, now);
    }
    if (name == "top_apps") {
        std::int64_t limit = boundedWhole(arguments, "limit", 10, 1, 50);
        std::string key = "cpu";
        if (auto it = arguments.find("sort_by"); it != arguments.end() && it->is_string())
            key = it->get<std::string>();
        SharedSnapshot shared = loadSharedSnapshot();
        return topAppsText(shared.snapshot, key, limit) + stalenessNote(shared.snapshot.date, now);
    }
    if (name == "dev_servers") {
        SharedSnapshot shared = loadSharedSnapshot();
        if (shared.ports.empty()) return "Nothing of the user's is listening on a TCP port.";
        return joinLines(shared.ports, portLine, "\n");
    }
    if (name == "coding_agents") {
        SharedSnapshot shared = loadSharedSnapshot();
        // Without this an empty list would give an empty answer. The blocks below can span several
        // lines, hence the blank line between them.
        if (shared.agents.empty()) return "No coding agents are running.";
        return joinLines(shared.agents, agentBlock, "\n\n");
    }
    if (name == "find_process") {
        std::string_view query;
        // The view points into the string held by arguments; get_ref matters here, as a copy from
        // get would be gone after this statement.
        if (auto it = arguments.find("query"); it != arguments.end() && it->is_string())
            query = trimBlanks(it->get_ref<const std::string&>());
        // Checked before the snapshot is loaded, so a missing query is reported even when Vellicor
        // is not running.
        if (query.empty()) throw ToolError("query is required");
        SharedSnapshot shared = loadSharedSnapshot();
        return findProcessText(shared.snapshot, query);
    }
    // Loads no snapshot, so a missing snapshot.json does not stop it here; the upper bound of 8760
    // hours is 365 days.
    if (name == "history") return historyText(boundedWhole(arguments, "hours", 24, 1, 8760), now);
    throw ToolError("Unknown tool " + std::string(name));
}

} // namespace vellicor
