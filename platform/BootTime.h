#pragma once

// When the machine started, as the kernel records it: "btime" of /proc/stat (under a root
// folder), whole seconds since 1970.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vellicor {

class BootTimeSource {
public:
    virtual ~BootTimeSource() = default;
    // Seconds since 1970; absent when the kernel's record cannot be read.
    virtual std::optional<std::int64_t> bootTime() = 0;
};

class LinuxBootTime final : public BootTimeSource {
public:
    explicit LinuxBootTime(std::filesystem::path root = "/");
    std::optional<std::int64_t> bootTime() override;

private:
    std::filesystem::path root_;
};

} // namespace vellicor
