#include "platform/MemoryCounters.h"

#include "platform/FileSystem.h"
#include "platform/TextFields.h"

namespace vellicor {

namespace {

// A "Key:   1234 kB" line's number (in kB); absent when the key is missing.
std::optional<std::uint64_t> kilobytes(std::string_view meminfo, std::string_view key) {
    auto v = keyedValue(meminfo, key);
    if (!v) return std::nullopt;
    auto words = splitWords(*v);
    if (words.empty()) return std::nullopt;
    return parseUnsigned(words[0]);
}

} // namespace

std::optional<VMStatistics> vmStatisticsFromMeminfo(std::string_view meminfo,
                                                    std::uint64_t zramCompressedBytes) {
    if (!kilobytes(meminfo, "MemTotal")) return std::nullopt;
    auto kb = [&](std::string_view key) { return kilobytes(meminfo, key).value_or(0); };
    VMStatistics s;
    s.pageSize = 1024;
    s.internalPages = kb("AnonPages") + kb("Shmem");
    s.purgeablePages = 0;
    s.wirePages = kb("SUnreclaim") + kb("KernelStack") + kb("PageTables") + kb("Percpu");
    s.compressorPages = kb("Zswap") + zramCompressedBytes / 1024;
    std::uint64_t cache = kb("Cached") + kb("Buffers");
    s.externalPages = cache > kb("Shmem") ? cache - kb("Shmem") : 0;
    return s;
}

std::optional<SwapUsage> swapUsageFromMeminfo(std::string_view meminfo) {
    auto total = kilobytes(meminfo, "SwapTotal");
    auto free = kilobytes(meminfo, "SwapFree");
    if (!total || !free) return std::nullopt;
    return SwapUsage{*total * 1024, *total > *free ? (*total - *free) * 1024 : 0};
}

LinuxMemoryCounters::LinuxMemoryCounters(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<VMStatistics> LinuxMemoryCounters::vmStatistics() {
    auto meminfo = readFile(root_ / "proc/meminfo", 1 << 16);
    if (!meminfo) return std::nullopt;
    // zram keeps its compressed pages outside the meminfo categories; mm_stat's second
    // figure is the compressed size in bytes.
    std::uint64_t zram = 0;
    const auto blocks = root_ / "sys/block";
    for (const auto& name : listFolder(blocks)) {
        if (!name.starts_with("zram")) continue;
        if (auto stat = readFirstLine(blocks / name / "mm_stat")) {
            auto words = splitWords(*stat);
            if (words.size() >= 2) zram += parseUnsigned(words[1]).value_or(0);
        }
    }
    return vmStatisticsFromMeminfo(*meminfo, zram);
}

std::optional<SwapUsage> LinuxMemoryCounters::swapUsage() {
    auto meminfo = readFile(root_ / "proc/meminfo", 1 << 16);
    if (!meminfo) return std::nullopt;
    return swapUsageFromMeminfo(*meminfo);
}

} // namespace vellicor
