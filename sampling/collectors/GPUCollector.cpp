/*
 * Reduces the machine's graphics devices to the one with the highest utilization at each sample.
 * Devices without load figures are passed over, so the result is empty when none has them.
 */
#include "sampling/collectors/GPUCollector.h"

#include "sampling/Proc.h"

namespace vellicor {

GPUCollector::GPUCollector()
    : GPUCollector(std::make_unique<LinuxGraphicsAccelerators>(
          "/", ToolRunner{[](const std::string& tool) { return Proc::which(tool); },
                          [](const std::string& path, const std::vector<std::string>& arguments,
                             double timeout) { return Proc::run(path, arguments, timeout); }})) {}

GPUCollector::GPUCollector(std::unique_ptr<GraphicsAccelerators> accelerators)
    : accelerators_(std::move(accelerators)) {}

std::optional<GPUStats> GPUCollector::sample() {
    std::optional<GPUStats> chosen;
    for (const auto& device : accelerators_->devices()) {
        if (!device.load) continue;

        GPUStats c;
        c.name = device.name ? *device.name : device.driver ? *device.driver : "GPU";
        if (c.name.starts_with("AGX")) c.name = "Apple GPU";
        // Linux drivers publish one busy figure: no renderer or tiler shares.
        c.utilization = double(device.load->busyPercent.value_or(0)) / 100;
        c.memoryInUse = device.load->vramUsed.value_or(0);

        // The first device with load figures is taken even when idle. The strict comparison then
        // keeps the earlier one on a tie: of 0.30, 0.55 and 0.55, the second is returned.
        if (!chosen || c.utilization > chosen->utilization) chosen = std::move(c);
    }
    return chosen;
}

} // namespace vellicor
