#pragma once

// The busiest graphics processor: its name, utilization and memory in use; absent on a
// machine whose graphics drivers publish no statistics.

#include "model/Snapshot.h"
#include "platform/GraphicsAccelerators.h"

#include <memory>
#include <optional>

namespace vellicor {

class GPUCollector {
public:
    GPUCollector(); // this machine (NVIDIA cards through the tool runner)
    explicit GPUCollector(std::unique_ptr<GraphicsAccelerators> accelerators);

    std::optional<GPUStats> sample();

private:
    std::unique_ptr<GraphicsAccelerators> accelerators_;
};

} // namespace vellicor
