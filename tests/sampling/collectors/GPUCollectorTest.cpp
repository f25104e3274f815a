#include "sampling/collectors/GPUCollector.h"

#include "fakes/FakeGraphicsAccelerators.h"

#include <gtest/gtest.h>

using namespace vellicor;
using nlohmann::json;

namespace {

std::optional<GPUStats> sampleOf(std::optional<std::vector<json>> devices) {
    auto fake = std::make_unique<FakeGraphicsAccelerators>();
    fake->devices = std::move(devices);
    return GPUCollector(std::move(fake)).sample();
}

json device(json props, int utilization) {
    props["PerformanceStatistics"]["Device Utilization %"] = utilization;
    return props;
}

} // namespace

TEST(GPUCollector, ChoosesTheBusiestAndNamesIt) {
    struct Case {
        const char* what;
        std::vector<json> devices;
        std::optional<std::string> name;
        double utilization;
    };
    const Case cases[] = {
        {"equal: the first stays",
         {device({{"model", "A"}}, 30), device({{"model", "B"}}, 30)},
         "A",
         0.30},
        {"busier later one wins",
         {device({{"model", "A"}}, 30), device({{"model", "B"}}, 31)},
         "B",
         0.31},
        {"class name, Apple", {device({{"IOClass", "AGXAcceleratorG13X"}}, 57)}, "Apple GPU", 0.57},
        {"driver name", {device({{"IOClass", "amdgpu"}}, 5)}, "amdgpu", 0.05},
        {"no name", {device(json::object(), 0)}, "GPU", 0},
        {"without statistics",
         {{{"model", "X"}}, {{"model", "Y"}, {"PerformanceStatistics", 3}}},
         std::nullopt,
         0},
        {"none", {}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto gpu = sampleOf(c.devices);
        ASSERT_EQ(gpu.has_value(), c.name.has_value());
        if (!gpu) continue;
        EXPECT_EQ(gpu->name, *c.name);
        EXPECT_DOUBLE_EQ(gpu->utilization, c.utilization);
    }
    EXPECT_FALSE(sampleOf(std::nullopt));
}

TEST(GPUCollector, FiguresAndMemory) {
    json stats = {{"Device Utilization %", 57},
                  {"Renderer Utilization %", 40},
                  {"Tiler Utilization %", 12},
                  {"vramUsedBytes", 4096}};
    auto gpu = sampleOf(std::vector<json>{{{"model", "M"}, {"PerformanceStatistics", stats}}});
    ASSERT_TRUE(gpu);
    EXPECT_DOUBLE_EQ(gpu->renderer, 0.40);
    EXPECT_DOUBLE_EQ(gpu->tiler, 0.12);
    EXPECT_EQ(gpu->memoryInUse, 4096u); // no "In use system memory": the VRAM figure

    stats["In use system memory"] = 8192;
    stats["Device Utilization %"] = "busy"; // not a number: 0
    gpu = sampleOf(std::vector<json>{{{"model", "M"}, {"PerformanceStatistics", stats}}});
    EXPECT_EQ(gpu->memoryInUse, 8192u);
    EXPECT_EQ(gpu->utilization, 0);
}
