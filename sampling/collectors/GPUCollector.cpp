#include "sampling/collectors/GPUCollector.h"

#include "sampling/Proc.h"
#include "sampling/collectors/Registry.h"

namespace vellicor {

GPUCollector::GPUCollector(std::unique_ptr<GraphicsAccelerators> accelerators)
    : accelerators_(std::move(accelerators)) {}

std::optional<GPUStats> GPUCollector::sample() {
    auto services = accelerators_->accelerators();
    if (!services) return std::nullopt;

    std::optional<GPUStats> chosen;
    for (const auto& props : *services) {
        const nlohmann::json* stats = registryMap(props, "PerformanceStatistics");
        if (!stats) continue;

        GPUStats c;
        if (auto model = registryText(props, "model"))
            c.name = *model;
        else if (auto cls = registryText(props, "IOClass"))
            c.name = *cls;
        else
            c.name = "GPU";
        if (c.name.starts_with("AGX")) c.name = "Apple GPU";

        c.utilization = double(registryInt(*stats, "Device Utilization %").value_or(0)) / 100;
        c.renderer = double(registryInt(*stats, "Renderer Utilization %").value_or(0)) / 100;
        c.tiler = double(registryInt(*stats, "Tiler Utilization %").value_or(0)) / 100;

        const auto& inUse = (*stats).find("In use system memory");
        const auto& vram = (*stats).find("vramUsedBytes");
        if (inUse != stats->end() && inUse->is_number())
            c.memoryInUse = inUse->get<std::uint64_t>();
        else if (vram != stats->end() && vram->is_number())
            c.memoryInUse = vram->get<std::uint64_t>();

        if (!chosen || c.utilization > chosen->utilization) chosen = std::move(c);
    }
    return chosen;
}

} // namespace vellicor

namespace vellicor {

GPUCollector::GPUCollector()
    : GPUCollector(std::make_unique<LinuxGraphicsAccelerators>(
          "/", ToolRunner{[](const std::string& tool) { return Proc::which(tool); },
                          [](const std::string& path, const std::vector<std::string>& arguments,
                             double timeout) { return Proc::run(path, arguments, timeout); }})) {}

} // namespace vellicor
