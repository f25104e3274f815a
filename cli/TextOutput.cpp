/*
 * Turns a snapshot's figures into the lines and fixed-width tables a terminal shows. Numbers go
 * through the model's formatters, and names, commands and folders through
 * replacingControlCharacters; table columns are then padded by fitCell and joined into one string
 * for the caller to print. summaryText sits on top: it writes the vitals, has topApps pick the
 * busiest apps, and hands them to appsTable or prettyJson. The functions share no state and can be
 * called in any order; only the time of day depends on the environment, through its locale and
 * time zone.
 */
#include "cli/TextOutput.h"

#include "cli/JsonOutput.h"
#include "model/AppOrder.h"
#include "model/Formatters.h"
#include "model/Text.h"

#include <algorithm>
#include <cmath>
#include <locale.h>
#include <time.h>

namespace vellicor {

namespace {

// Row labels of the summary are padded to 9 characters.
std::string label(std::string_view word) {
    // The longest words passed here, such as "Battery", have seven letters, which leaves two
    // blanks before the bar; a word of more than nine characters would be cut with an ellipsis.
    return fitCell(word, 9, Align::left);
}

// Percent of a fraction without decimals: 0.5 -> "50%".
std::string shareText(double fraction) {
    return formatFixed(fraction * 100, 0) + "%";
}

// "-" below 1 KB/s, so idle apps leave their columns quiet.
std::string quietRate(double bytesPerSecond) {
    // 1024 shows as a rate and 1023 as "-". NaN fails the comparison too and gives "-".
    return bytesPerSecond >= 1024 ? formatBytes(bytesPerSecond) + "/s" : "-";
}

// The text stops at the degree sign, or is a lone dash when there is no reading; summaryText adds
// the "C" after it.
std::string temperatureText(const std::optional<double>& celsius) {
    return celsius ? formatFixed(*celsius, 0) + "\u00B0" : "\u2014";
}

// Replaces home by "~" at whole path components only: with home "/home/me", "/home/me/src" becomes
// "~/src" while "/home/meg/src" stays as it is.
std::string abbreviateHome(std::string_view path, std::string_view home) {
    // Trailing slashes go first, because the prefix test below expects the separator right after
    // home. The loop stops at one character, so "/" survives for the next check.
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    // An empty home is a prefix of every path and would turn "/usr" into "~/usr".
    if (home.empty() || home == "/") return std::string(path);
    if (path == home) return "~";
    if (path.starts_with(home) && path.size() > home.size() && path[home.size()] == '/')
        return "~" + std::string(path.substr(home.size()));
    return std::string(path);
}

// The time of day the way command-line tools show it: the LC_TIME locale's "%X" (what
// `date +%X` prints), in the local time zone. It needs no ICU, which plain `tavry` would
// otherwise open for this alone.
std::string localTimeOfDay(Time t) {
    // Floor rounds to the earlier second for dates before 1970 as well, where a plain conversion
    // would round towards zero.
    const std::time_t seconds =
        std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) return formatISO8601(t);
    // The environment's LC_TIME locale, as setlocale(LC_TIME, "") would take it; the POSIX
    // one when that names none installed.
    locale_t time = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    // If even this one fails, the plain strftime below uses the locale the process has set.
    if (!time) time = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    char text[128];
    // The result is 0 when the text does not fit the buffer, whose contents are then unspecified;
    // building the string from the length gives an empty text instead of reading them.
    const std::size_t length = time ? ::strftime_l(text, sizeof text, "%X", &local, time)
                                    : ::strftime(text, sizeof text, "%X", &local);
    // The locale object belongs to this function and is released only after strftime_l has used
    // it.
    if (time) ::freelocale(time);
    return std::string(text, length);
}

} // namespace

std::string usageText() {
    return "tavry \u2014 your computer's vitals (from the Vellicor app)\n"
           "\n"
           "  tavry                      summary\n"
           "  tavry apps [-n 15] [--sort cpu|memory|energy|disk|network]\n"
           "  tavry ports                dev servers and listening ports\n"
           "  tavry agents               coding-agent sessions (Claude Code, Codex, \u2026)\n"
           "  tavry watch                live summary, Ctrl-C to stop\n"
           "  --json                     JSON output (any command)\n";
}

std::string fitCell(std::string_view text, std::size_t width, Align align) {
    std::size_t length = graphemeCount(text);
    std::string cell;
    if (length > width) {
        // Width 0 has no place even for the ellipsis, and width - 1 would wrap around to a huge
        // count.
        cell = width > 0 ? graphemePrefix(text, width - 1) + "\u2026" : "";
        // The cut cell fills the width exactly; without this the unsigned subtraction below would
        // wrap.
        length = width;
    } else {
        cell = std::string(text);
    }
    std::string padding(width - length, ' ');
    return align == Align::left ? cell + padding : padding + cell;
}

std::string meterBar(int width, double fraction) {
    if (width <= 0) return "";
    // Clamp lets NaN through, and converting NaN to int is undefined, so it is replaced first.
    if (std::isnan(fraction)) fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // At width 20, a fraction of 0.125 gives 2.5 and thus 3 filled characters.
    int filled = static_cast<int>(std::round(width * fraction));
    std::string bar;
    for (int i = 0; i < width; ++i)
        bar += i < filled ? "\u2588" : "\u2591";
    return bar;
}

std::vector<AppUsage> topApps(const std::vector<AppUsage>& apps, std::string_view key,
                              std::int64_t limit) {
    // The apps are ranked by reference and only the top ones copied: copying and moving every
    // app with its texts cost more than the rest of the table.
    const AppRank rank = appRank(key);
    // The pointers refer into the caller's list, which must stay unchanged until the copies are
    // made below.
    std::vector<const AppUsage*> order;
    order.reserve(apps.size());
    for (const AppUsage& app : apps)
        order.push_back(&app);
    // Highest rank first; apps of equal rank keep the order they came in, so ties do not swap
    // places from one call to the next on the same input.
    std::stable_sort(order.begin(), order.end(),
                     [&](const AppUsage* a, const AppUsage* b) { return rank(*a) > rank(*b); });
    // A negative limit is raised to 0 before the cast, which would otherwise make it enormous. A
    // limit of 15 with 4 apps gives 4.
    const std::size_t count =
        std::min(order.size(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    std::vector<AppUsage> top;
    top.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        top.push_back(*order[i]);
    return top;
}

// The header and the rows repeat the same seven widths, 90 characters in all; a width changed in
// one place must be changed in the other or the columns drift apart.
std::string appsTable(const std::vector<AppUsage>& apps) {
    std::string out = fitCell("APP", 30, Align::left) + fitCell("CPU", 9, Align::right) +
                      fitCell("MEMORY", 11, Align::right) + fitCell("ENERGY", 9, Align::right) +
                      fitCell("DISK", 12, Align::right) + fitCell("NET", 12, Align::right) +
                      fitCell("PROCS", 7, Align::right) + "\n";
    for (const auto& app : apps) {
        // Replaced before the cell is measured: a line feed or an escape character in a name would
        // otherwise break the row.
        out += fitCell(replacingControlCharacters(app.name), 30, Align::left);
        out += fitCell(formatPercent(app.cpu), 9, Align::right);
        out += fitCell(formatBytes(static_cast<double>(app.memory)), 11, Align::right);
        // Anything below 0.05 would round to "0.0 W", so it shows as "-".
        out +=
            fitCell(app.energy >= 0.05 ? formatFixed(app.energy, 1) + " W" : "-", 9, Align::right);
        // The sum is compared, not its parts: 600 read and 600 written per second make 1200, which
        // is shown.
        out += fitCell(quietRate(app.diskRead + app.diskWrite), 12, Align::right);
        out += fitCell(quietRate(app.netIn + app.netOut), 12, Align::right);
        out += fitCell(std::to_string(app.pids.size()), 7, Align::right);
        out += "\n";
    }
    return out;
}

std::string summaryText(const Snapshot& s, bool jsonApps) {
    std::string out =
        "Vellicor \u2014 " + replacingControlCharacters(localTimeOfDay(s.date)) + "\n";

    // Capped here because shareText does not clamp: 0.7 user and 0.4 system would print 110%.
    double busy = std::min(s.cpu.user + s.cpu.system, 1.0);
    out += label("CPU") + meterBar(20, busy) + " " + shareText(busy) + "   load " +
           formatFixed(s.cpu.load1, 2) + " " + formatFixed(s.cpu.load5, 2) + " " +
           formatFixed(s.cpu.load15, 2) + "\n";

    // Summed as doubles: three byte counts from a file could wrap a 64-bit sum.
    const auto& m = s.memory;
    double used = static_cast<double>(m.app) + static_cast<double>(m.wired) +
                  static_cast<double>(m.compressed);
    double total = static_cast<double>(m.total);
    // Levels other than 2 and 4 read as "normal".
    std::string pressure = m.pressureLevel == 2   ? "warning"
                           : m.pressureLevel == 4 ? "critical"
                                                  : "normal";
    // A total of 0 would make the division NaN or infinite; the bar stays empty instead.
    out += label("Memory") + meterBar(20, total > 0 ? used / total : 0) + " " + formatBytes(used) +
           " / " + formatBytes(total) + "   pressure " + pressure + "   swap " +
           formatBytes(static_cast<double>(m.swapUsed)) + "\n";

    if (s.gpu)
        out += label("GPU") + meterBar(20, s.gpu->utilization) + " " +
               shareText(s.gpu->utilization) + "\n";

    out += label("Network") + "\u2193 " + formatRate(s.network.inRate) + "   \u2191 " +
           formatRate(s.network.outRate) + "\n";
    out += label("Disk") + "read " + formatRate(s.disk.readRate) + "   write " +
           formatRate(s.disk.writeRate) + "\n";

    if (const auto& b = s.battery) {
        // Charging wins over mere mains power, so "on AC" means plugged in but not charging.
        std::string state = b->isCharging ? "charging" : (b->onAC ? "on AC" : "on battery");
        std::string power = b->systemWatts ? formatFixed(*b->systemWatts, 1) + " W" : "\u2014";
        out += label("Battery") + meterBar(20, b->percent) + " " + shareText(b->percent) + "   " +
               state + "   power " + power + "   health " + shareText(b->health) + ", " +
               std::to_string(b->cycleCount) + " cycles\n";
    }

    const auto& sensors = s.sensors;
    // A CPU temperature or a fan brings this line up; a GPU temperature alone does not.
    if (sensors.cpuTemperature || !sensors.fans.empty()) {
        out += label("Thermal") + "CPU " + temperatureText(sensors.cpuTemperature) + "C  GPU " +
               temperatureText(sensors.gpuTemperature) + "C  " +
               replacingControlCharacters(lowercased(sensors.thermalState));
        if (!sensors.fans.empty()) {
            out += "  fans ";
            for (size_t i = 0; i < sensors.fans.size(); ++i) {
                if (i > 0) out += ", ";
                double rpm = sensors.fans[i].rpm;
                out += rpm < 1 ? "off" : formatFixed(rpm, 0) + " rpm";
            }
        }
        out += "\n";
    }

    out += "\n";
    auto apps = topApps(s.apps, "cpu", 8);
    if (jsonApps) {
        // prettyJson gives nothing when a figure is not finite, and the summary then ends after
        // the empty line.
        if (auto json = prettyJson(apps)) out += *json + "\n";
    } else {
        out += appsTable(apps);
    }
    return out;
}

std::string portsText(const std::vector<ListeningPort>& ports) {
    if (ports.empty()) return "Nothing of yours is listening on a port.\n";
    std::string out = fitCell("PORT", 8, Align::left) + fitCell("PROJECT", 22, Align::left) +
                      fitCell("COMMAND", 18, Align::left) + fitCell("PID", 8, Align::left) +
                      "STATE\n";
    for (const auto& p : ports) {
        out += fitCell(std::to_string(p.port), 8, Align::left);
        // A port without a project keeps its column with "-", so the cells after it stay aligned.
        out += fitCell(p.project ? replacingControlCharacters(*p.project) : "-", 22, Align::left);
        out += fitCell(replacingControlCharacters(p.command), 18, Align::left);
        out += fitCell(std::to_string(p.pid), 8, Align::left);
        out += p.idle ? "idle\n" : "busy\n";
    }
    return out;
}

std::string agentsText(const std::vector<AgentSession>& agents, std::string_view home) {
    if (agents.empty()) return "No coding agents running.\n";
    std::string out;
    for (const auto& a : agents) {
        // The home folder is shortened on the raw path, before control characters are replaced, so
        // that the comparison sees the path as recorded.
        std::string folder =
            a.directory ? replacingControlCharacters(abbreviateHome(*a.directory, home)) : "?";
        out += replacingControlCharacters(a.tool) + "  pid " + std::to_string(a.pid) + "  " +
               folder + "  " + formatPercent(a.cpu) + " CPU  " +
               formatBytes(static_cast<double>(a.memory)) + "  " +
               std::to_string(a.children.size()) + " child processes\n";
        // The line above gives the full count, the list at most ten: 13 children are counted as 13
        // and followed by 10 rows.
        size_t shown = std::min<size_t>(a.children.size(), 10);
        for (size_t i = 0; i < shown; ++i) {
            const auto& child = a.children[i];
            out += "   " + fitCell(std::to_string(child.pid), 7, Align::left) + " " +
                   replacingControlCharacters(child.command) + "\n";
        }
    }
    return out;
}

std::string stalenessWarning(Time snapshotDate, Time now) {
    double age = std::chrono::duration<double>(now - snapshotDate).count();
    // Exactly 60 seconds is still fresh, and a snapshot dated after now has a negative age and
    // gives no note.
    if (!(age > 60.0)) return "";
    // Cut to whole seconds, not rounded: 75.9 prints as "75s ago".
    return "Note: these figures are from " + formatFixed(std::trunc(age), 0) +
           "s ago \u2014 is Vellicor running?\n";
}

} // namespace vellicor
