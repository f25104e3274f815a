#pragma once

// The graphics processors and their performance statistics, as property maps shaped like the
// accelerator entries the GPU collector reads: "model" (text), "IOClass" (the driver's name)
// and a "PerformanceStatistics" map with "Device Utilization %" and "vramUsedBytes". A device
// without readable statistics has no "PerformanceStatistics".
//
// Linux sources: amdgpu's /sys/class/drm/cardN/device/gpu_busy_percent and mem_info_vram_used
// under a root folder; NVIDIA cards through `nvidia-smi` run by the tool runner, only while the
// NVIDIA driver lists a GPU.

#include "platform/ToolRunner.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace vellicor {

class GraphicsAccelerators {
public:
    virtual ~GraphicsAccelerators() = default;
    // Every graphics device's properties in a stable order; absent when the devices cannot be
    // listed at all.
    virtual std::optional<std::vector<nlohmann::json>> accelerators() = 0;
};

class LinuxGraphicsAccelerators : public GraphicsAccelerators {
public:
    explicit LinuxGraphicsAccelerators(std::filesystem::path root = "/", ToolRunner tools = {});
    std::optional<std::vector<nlohmann::json>> accelerators() override;

private:
    std::filesystem::path root_;
    ToolRunner tools_;
};

// The arguments given to nvidia-smi and the parser of its output (one CSV line per GPU:
// name, utilization in percent, memory used in MiB; "[N/A]"-style values are left out).
std::vector<std::string> nvidiaSmiArguments();
std::vector<nlohmann::json> parseNvidiaSmi(std::string_view output);

} // namespace vellicor
