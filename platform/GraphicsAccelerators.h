#pragma once

// The graphics devices and the load figures their drivers publish. Linux sources: amdgpu's
// /sys/class/drm/cardN/device/gpu_busy_percent and mem_info_vram_used under a root folder;
// NVIDIA cards through `nvidia-smi` run by the tool runner, only while the NVIDIA driver lists
// a GPU. Other drivers publish no load.

#include "platform/ToolRunner.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// What a driver publishes about a device's load; a figure it leaves out is absent.
struct GraphicsLoad {
    std::optional<std::int64_t> busyPercent;
    std::optional<std::uint64_t> vramUsed; // bytes

    friend bool operator==(const GraphicsLoad&, const GraphicsLoad&) = default;
};

struct GraphicsDevice {
    std::optional<std::string> name;   // the product's name, where the driver gives one
    std::optional<std::string> driver; // "amdgpu", "i915", "nvidia", ...
    std::optional<GraphicsLoad> load;  // absent when the driver publishes none

    friend bool operator==(const GraphicsDevice&, const GraphicsDevice&) = default;
};

class GraphicsAccelerators {
public:
    virtual ~GraphicsAccelerators() = default;
    // Every graphics device in a stable order: the DRM cards by number, then the GPUs that
    // nvidia-smi lists.
    virtual std::vector<GraphicsDevice> devices() = 0;
};

class LinuxGraphicsAccelerators : public GraphicsAccelerators {
public:
    explicit LinuxGraphicsAccelerators(std::filesystem::path root = "/", ToolRunner tools = {});
    std::vector<GraphicsDevice> devices() override;

private:
    std::filesystem::path root_;
    ToolRunner tools_;
};

// The arguments given to nvidia-smi and the parser of its output (one CSV line per GPU:
// name, utilization in percent, memory used in MiB; "[N/A]"-style values are left out).
std::vector<std::string> nvidiaSmiArguments();
std::vector<GraphicsDevice> parseNvidiaSmi(std::string_view output);

} // namespace vellicor
