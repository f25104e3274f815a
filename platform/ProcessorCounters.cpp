/*
 * Turns the kernel's text files about the processor into core times, load averages, a name and a
 * split into performance and efficiency cores. Free functions parse the text, and
 * LinuxProcessorCounters reads the files under its root and hands them over. The constructor
 * settles the core kinds once; identity() later counts them and coreTimes() sorts by them, while
 * the other files are read again on each call. A file that cannot be read ends as an absent value
 * or an empty list.
 */
#include "platform/ProcessorCounters.h"

#include "model/Text.h"
#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <map>

namespace vellicor {

std::vector<std::pair<int, CoreTimes>> parseProcStatCores(std::string_view text) {
    std::vector<std::pair<int, CoreTimes>> cores;
    for (std::string_view line : splitLines(text)) {
        auto words = splitWords(line);
        // The total line's label "cpu" has three characters, so the length test drops it, while
        // "cpu0" passes.
        if (words.empty() || words[0].size() < 4 || !words[0].starts_with("cpu")) continue;
        auto index = parseUnsigned(words[0].substr(3));
        if (!index) continue;
        // Word 0 is the label, so the counters start at 1. A missing or unparsable word reads 0
        // and the core is kept.
        auto at = [&](size_t i) -> std::uint64_t {
            if (i >= words.size()) return 0;
            return parseUnsigned(words[i]).value_or(0);
        };
        CoreTimes t;
        t.user = at(1);
        t.nice = at(2);
        t.system = at(3);
        t.idle = at(4);
        t.iowait = at(5);
        t.irq = at(6);
        t.softirq = at(7);
        t.steal = at(8);
        cores.emplace_back(static_cast<int>(*index), t);
    }
    return cores;
}

std::optional<std::array<double, 3>> parseLoadAverages(std::string_view text) {
    auto words = splitWords(text);
    if (words.size() < 3) return std::nullopt;
    std::array<double, 3> loads{};
    for (int i = 0; i < 3; ++i) {
        auto v = parseDouble(words[i]);
        // All or nothing: one bad number discards the others too.
        if (!v) return std::nullopt;
        loads[i] = *v;
    }
    return loads;
}

std::optional<std::string> cpuBrandFromCpuinfo(std::string_view cpuinfo) {
    for (std::string_view key : {"model name", "Model", "Hardware"}) {
        auto v = keyedValue(cpuinfo, key);
        // A key that is present but has an empty value does not end the search; the next key is
        // tried.
        if (v && !v->empty()) return sanitizeUtf8(*v);
    }
    return std::nullopt;
}

std::vector<int> parseCpuList(std::string_view text) {
    std::vector<int> cpus;
    for (std::string_view part : splitOn(trim(text), ',')) {
        part = trim(part);
        if (part.empty()) continue;
        auto dash = part.find('-');
        auto first = parseUnsigned(part.substr(0, dash));
        // Without a dash the part is a range of one: "8" gives first and last 8.
        auto last = dash == std::string_view::npos ? first : parseUnsigned(part.substr(dash + 1));
        // Testing the order first keeps the unsigned subtraction from wrapping. A part that fails
        // is dropped alone, so "5-2,7" still gives 7.
        if (!first || !last || *last < *first || *last - *first > 65536) continue;
        for (auto c = *first; c <= *last; ++c)
            cpus.push_back(static_cast<int>(c));
    }
    return cpus;
}

CoreKinds readCoreKinds(const std::filesystem::path& root) {
    CoreKinds kinds;
    auto core = readFirstLine(root / "sys/devices/cpu_core/cpus");
    auto atom = readFirstLine(root / "sys/devices/cpu_atom/cpus");
    if (core && atom) {
        kinds.performance = parseCpuList(*core);
        kinds.efficiency = parseCpuList(*atom);
        if (!kinds.performance.empty() && !kinds.efficiency.empty()) return kinds;
        // When both files exist they decide: an empty list means no split, and the capacities are
        // not consulted.
        return {};
    }
    // Being sorted by number, the map puts cpu2 before cpu10 in both lists, whatever order the
    // folder is listed in.
    std::map<int, long> capacity; // cpu number -> capacity
    const auto cpuFolder = root / "sys/devices/system/cpu";
    for (const auto& name : listFolder(cpuFolder)) {
        if (name.size() < 4 || !name.starts_with("cpu")) continue;
        auto n = parseUnsigned(std::string_view(name).substr(3));
        if (!n) continue;
        auto text = readFirstLine(cpuFolder / name / "cpu_capacity");
        if (!text) continue;
        if (auto c = parseUnsigned(trim(*text))) capacity[static_cast<int>(*n)] = long(*c);
    }
    if (capacity.empty()) return {};
    long top = 0;
    for (auto& [cpu, c] : capacity)
        top = std::max(top, c);
    // Only the top capacity counts as performance: 1024, 1024, 446 gives two performance cores and
    // one efficiency core, and a middle tier would join efficiency.
    for (auto& [cpu, c] : capacity)
        (c == top ? kinds.performance : kinds.efficiency).push_back(cpu);
    // Equal capacities all match the top, which leaves efficiency empty and means no split.
    if (kinds.efficiency.empty()) return {};
    return kinds;
}

// kinds_ is built from root_, not from the moved-from parameter, so root_ must stay declared
// before it.
LinuxProcessorCounters::LinuxProcessorCounters(std::filesystem::path root)
    : root_(std::move(root)), kinds_(readCoreKinds(root_)) {}

ProcessorIdentity LinuxProcessorCounters::identity() {
    ProcessorIdentity id;
    if (auto info = readFile(root_ / "proc/cpuinfo", 4 << 20))
        id.brand = cpuBrandFromCpuinfo(*info);
    if (!id.brand) {
        // ARM boards without a name in cpuinfo: the device tree's model, a zero-terminated text.
        if (auto model = readFile(root_ / "proc/device-tree/model", 4096)) {
            std::string_view text(*model);
            text = trim(text.substr(0, text.find('\0')));
            if (!text.empty()) id.brand = sanitizeUtf8(text);
        }
    }
    // readCoreKinds() fills both lists or neither, so testing one is enough.
    if (!kinds_.performance.empty()) {
        id.performanceCores = static_cast<int>(kinds_.performance.size());
        id.efficiencyCores = static_cast<int>(kinds_.efficiency.size());
    }
    return id;
}

std::optional<std::vector<CoreTimes>> LinuxProcessorCounters::coreTimes() {
    auto text = readFile(root_ / "proc/stat", 1 << 20);
    if (!text) return std::nullopt;
    auto cores = parseProcStatCores(*text);
    if (cores.empty()) return std::nullopt;
    // Efficiency cores first, each kind in kernel order: the order the per-core lists show.
    const auto& efficiency = kinds_.efficiency;
    // With efficiency cores 2 and 3, the order 0, 1, 2, 3 becomes 2, 3, 0, 1; without a split
    // nothing moves. The kernel numbers are dropped afterwards, so an index in the result is a
    // position and not a core number.
    std::stable_partition(cores.begin(), cores.end(), [&](const auto& c) {
        return std::find(efficiency.begin(), efficiency.end(), c.first) != efficiency.end();
    });
    std::vector<CoreTimes> times;
    times.reserve(cores.size());
    for (auto& c : cores)
        times.push_back(c.second);
    return times;
}

std::optional<std::array<double, 3>> LinuxProcessorCounters::loadAverages() {
    // getloadavg(3) reads this same file; reading it under the root lets tests supply it.
    auto text = readFirstLine(root_ / "proc/loadavg");
    if (!text) return std::nullopt;
    return parseLoadAverages(*text);
}

} // namespace vellicor
