/*
 * Reads kernel memory text under a root folder and turns it into byte counts and stall
 * percentages. The two parsing functions work on text alone, so they need no file; the reader's
 * methods fetch the text and hand it to them. The meminfo path then adds a second source, the zram
 * devices' own figures, to the parsed result. Absence passes straight up: an unreadable file or
 * unusable text gives no value instead of zeros.
 */
#include "platform/MemoryCounters.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <utility>

namespace vellicor {

std::optional<Meminfo> parseMeminfo(std::string_view text) {
    // Pairs each key with the member it fills, so one loop serves every figure.
    static constexpr std::pair<std::string_view, std::uint64_t Meminfo::*> lines[] = {
        {"MemTotal", &Meminfo::memTotal},
        {"AnonPages", &Meminfo::anonPages},
        {"Shmem", &Meminfo::shmem},
        {"Cached", &Meminfo::cached},
        {"Buffers", &Meminfo::buffers},
        {"SUnreclaim", &Meminfo::sUnreclaim},
        {"KernelStack", &Meminfo::kernelStack},
        {"PageTables", &Meminfo::pageTables},
        {"Percpu", &Meminfo::percpu},
        {"Zswap", &Meminfo::zswap},
        {"SwapTotal", &Meminfo::swapTotal},
        {"SwapFree", &Meminfo::swapFree},
    };
    Meminfo m;
    bool total = false;
    // One pass over the text: "Key:   1234 kB" per line.
    for (std::string_view line : splitLines(text)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        auto key = trim(line.substr(0, colon));
        for (const auto& [name, field] : lines) {
            // The whole key must match, so "SwapCached" is not taken for "Cached".
            if (key != name) continue;
            auto words = splitWords(line.substr(colon + 1));
            auto kb = words.empty() ? std::nullopt : parseUnsigned(words[0]);
            if (kb) {
                // "1234 kB" is stored as 1263616 bytes. A figure that does not parse leaves the
                // field at 0.
                m.*field = *kb * 1024;
                // Set only once MemTotal has parsed, so a MemTotal line without a number still
                // makes the result absent.
                total = total || field == &Meminfo::memTotal;
            }
            break;
        }
    }
    if (!total) return std::nullopt;
    return m;
}

std::optional<MemoryPressure> parseMemoryPressure(std::string_view text) {
    MemoryPressure p;
    bool found = false;
    for (std::string_view line : splitLines(text)) {
        auto words = splitWords(line);
        if (words.size() < 2 || !words[1].starts_with("avg10=")) continue;
        // Drops the six characters of "avg10=", so "avg10=1.50" parses as 1.5.
        auto v = parseDouble(words[1].substr(6));
        if (!v) continue;
        if (words[0] == "some") {
            p.someAvg10 = *v;
            found = true;
        } else if (words[0] == "full") {
            p.fullAvg10 = *v;
            found = true;
        }
    }
    if (!found) return std::nullopt;
    return p;
}

LinuxMemoryCounters::LinuxMemoryCounters(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<Meminfo> LinuxMemoryCounters::meminfo() {
    auto text = readFile(root_ / "proc/meminfo", 1 << 16);
    if (!text) return std::nullopt;
    auto m = parseMeminfo(*text);
    if (!m) return std::nullopt;
    // mm_stat's second figure is a zram device's compressed size in bytes.
    const auto blocks = root_ / "sys/block";
    for (const auto& name : listFolder(blocks)) {
        if (!name.starts_with("zram")) continue;
        if (auto stat = readFirstLine(blocks / name / "mm_stat")) {
            auto words = splitWords(*stat);
            // Sums over the devices; one whose figure does not parse adds nothing, and the others
            // still count.
            if (words.size() >= 2) m->zramCompressed += parseUnsigned(words[1]).value_or(0);
        }
    }
    return m;
}

std::optional<MemoryPressure> LinuxMemoryCounters::pressure() {
    auto text = readFile(root_ / "proc/pressure/memory", 4096);
    if (!text) return std::nullopt;
    return parseMemoryPressure(*text);
}

} // namespace vellicor
