/*
 * Answers a lookup by name with raw bytes, gathered from whichever /proc or /sys source fits that
 * name. Each branch of the lookup reads its source afresh, as nothing but the root folder is kept
 * between calls. Numbers leave through one helper that copies their memory, while the processor's
 * name leaves as text with a closing zero byte. A source that cannot be read or parsed gives no
 * value, the same answer as an unknown name.
 */
#include "platform/NamedKernelValues.h"

#include "model/Text.h"
#include "platform/FileSystem.h"
#include "platform/ProcessorCounters.h"
#include "platform/TextFields.h"

#include <cstdint>
#include <cstring>

namespace vellicor {

namespace {

// The length follows the argument's type and the bytes are in the machine's own order, so callers
// cast to the exact width the reader expects: 4 bytes for the counts and the level, 8 for the
// memory size.
template <class T> std::string bytesOf(T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

} // namespace

std::optional<std::string> cpuBrandFromCpuinfo(std::string_view cpuinfo) {
    // The order of the keys decides, not the order of the text: "model name" wins even when
    // "Hardware" stands earlier. A key with an empty value falls through to the next.
    for (std::string_view key : {"model name", "Model", "Hardware"}) {
        auto v = keyedValue(cpuinfo, key);
        if (v && !v->empty()) return sanitizeUtf8(*v);
    }
    return std::nullopt;
}

std::optional<int> pressureLevelFromPSI(std::string_view text) {
    std::optional<double> some, full;
    for (std::string_view line : splitLines(text)) {
        auto words = splitWords(line);
        if (words.size() < 2 || !words[1].starts_with("avg10=")) continue;
        auto v = parseDouble(words[1].substr(6));
        if (words[0] == "some") some = v;
        if (words[0] == "full") full = v;
    }
    if (!some && !full) return std::nullopt;
    // The graver case is tested first: full 12 with some 30 gives 4, while full 3 with some 12
    // gives 2.
    if (full && *full >= 10) return 4;
    if (some && *some >= 10) return 2;
    return 1;
}

LinuxNamedKernelValues::LinuxNamedKernelValues(std::filesystem::path root)
    : root_(std::move(root)) {}

std::optional<std::string> LinuxNamedKernelValues::read(std::string_view name) {
    if (name == "hw.perflevel0.logicalcpu" || name == "hw.perflevel1.logicalcpu") {
        CoreKinds kinds = readCoreKinds(root_);
        const auto& list =
            name == "hw.perflevel0.logicalcpu" ? kinds.performance : kinds.efficiency;
        // No cores of the kind means no value, not a count of 0.
        if (list.empty()) return std::nullopt;
        return bytesOf(static_cast<std::int32_t>(list.size()));
    }
    if (name == "machdep.cpu.brand_string") {
        std::optional<std::string> brand;
        if (auto info = readFile(root_ / "proc/cpuinfo", 4 << 20))
            brand = cpuBrandFromCpuinfo(*info);
        if (!brand) {
            if (auto model = readFile(root_ / "proc/device-tree/model", 4096)) {
                // Device-tree strings end in a zero byte, so the text is cut at the first one;
                // without one, the whole text is kept.
                auto text = std::string(
                    trim(std::string_view(*model).substr(0, std::string_view(*model).find('\0'))));
                if (!text.empty()) brand = sanitizeUtf8(text);
            }
        }
        if (!brand) return std::nullopt;
        return *brand + '\0';
    }
    if (name == "kern.memorystatus_vm_pressure_level") {
        auto text = readFile(root_ / "proc/pressure/memory", 4096);
        if (!text) return std::nullopt;
        auto level = pressureLevelFromPSI(*text);
        if (!level) return std::nullopt;
        return bytesOf(static_cast<std::int32_t>(*level));
    }
    if (name == "hw.memsize") {
        auto text = readFile(root_ / "proc/meminfo", 1 << 16);
        if (!text) return std::nullopt;
        auto v = keyedValue(*text, "MemTotal");
        if (!v) return std::nullopt;
        auto words = splitWords(*v);
        if (words.empty()) return std::nullopt;
        auto kb = parseUnsigned(words[0]);
        if (!kb) return std::nullopt;
        // A MemTotal of "16384 kB" becomes 16777216, held in 8 bytes.
        return bytesOf(static_cast<std::uint64_t>(*kb * 1024));
    }
    return std::nullopt;
}

} // namespace vellicor
