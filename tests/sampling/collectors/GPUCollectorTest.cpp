/*
 * Checks which graphics device GPUCollector picks and what it reports about it. Each case passes a
 * list of devices through a fake to a fresh collector and takes one sample. The busiest device
 * with load figures wins, and a list without any such device gives no result at all.
 */
#include "sampling/collectors/GPUCollector.h"

#include "fakes/FakeGraphicsAccelerators.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

std::optional<GPUStats> sampleOf(std::vector<GraphicsDevice> devices) {
    auto fake = std::make_unique<FakeGraphicsAccelerators>();
    fake->list = std::move(devices);
    return GPUCollector(std::move(fake)).sample();
}

GraphicsDevice device(std::optional<std::string> name, std::optional<std::string> driver,
                      std::int64_t busy) {
    // busy is a percentage, which the collector turns into a share: 57 becomes 0.57. Video memory
    // is left out.
    return {std::move(name), std::move(driver), GraphicsLoad{busy, std::nullopt}};
}

} // namespace

TEST(GPUCollector, ChoosesTheBusiestAndNamesIt) {
    struct Case {
        const char* what;
        std::vector<GraphicsDevice> devices;
        // Empty means that no result is expected. A device whose load is there but holds no
        // figures still counts, as 0; one with no load at all does not.
        std::optional<std::string> name;
        double utilization;
    };
    const Case cases[] = {
        {"equal: the first stays", {device("A", {}, 30), device("B", {}, 30)}, "A", 0.30},
        {"busier later one wins", {device("A", {}, 30), device("B", {}, 31)}, "B", 0.31},
        {"product name before driver",
         {device("AMD Radeon RX 6800", "amdgpu", 57)},
         "AMD Radeon RX 6800",
         0.57},
        {"driver name", {device({}, "amdgpu", 5)}, "amdgpu", 0.05},
        {"Apple's graphics", {device({}, "AGXAcceleratorG13X", 57)}, "Apple GPU", 0.57},
        {"no name", {device({}, {}, 0)}, "GPU", 0},
        {"busy figure left out: 0",
         {GraphicsDevice{"NVIDIA RTX A4000", "nvidia", GraphicsLoad{}}},
         "NVIDIA RTX A4000",
         0},
        {"without load figures",
         {GraphicsDevice{"X", "i915", std::nullopt}, GraphicsDevice{{}, "nouveau", std::nullopt}},
         std::nullopt,
         0},
        {"none", {}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto gpu = sampleOf(c.devices);
        // Has to stop the case here, since the name is read from both optionals below.
        ASSERT_EQ(gpu.has_value(), c.name.has_value());
        if (!gpu) continue;
        EXPECT_EQ(gpu->name, *c.name);
        EXPECT_DOUBLE_EQ(gpu->utilization, c.utilization);
        // These two stay 0 whatever the device reports in this table.
        EXPECT_EQ(gpu->renderer, 0);
        EXPECT_EQ(gpu->tiler, 0);
    }
}

TEST(GPUCollector, MemoryInUseIsTheVideoMemory) {
    auto gpu = sampleOf({GraphicsDevice{"M", "amdgpu", GraphicsLoad{57, 4096}}});
    ASSERT_TRUE(gpu);
    EXPECT_EQ(gpu->memoryInUse, 4096u);
    gpu = sampleOf({GraphicsDevice{"M", "amdgpu", GraphicsLoad{57, std::nullopt}}});
    // A missing memory figure reads as 0, and the sample itself is still given.
    EXPECT_EQ(gpu->memoryInUse, 0u);
}
