#include "platform/BootTime.h"

#include "platform/FileSystem.h"
#include "platform/ProcFiles.h"

namespace vellicor {

LinuxBootTime::LinuxBootTime(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::int64_t> LinuxBootTime::bootTime() {
    // /proc/stat lists every interrupt counter before "btime" on some machines: read it whole.
    auto text = readFile(root_ / "proc/stat", 1024 * 1024);
    return text ? parseBootTime(*text) : std::nullopt;
}

} // namespace vellicor
