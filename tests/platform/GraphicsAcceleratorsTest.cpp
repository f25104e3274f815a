/*
 * Checks which GPUs are reported for a given Linux system tree and how the text of nvidia-smi is
 * read. Prepared folders take the place of the real root, and a recording tool runner returns
 * canned output and notes the calls, so no real tool is started. The table compares devices and
 * tool runs for each tree; the last checks cover a tool that fails.
 */
#include "platform/GraphicsAccelerators.h"

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";

// The second callback captures this, so the recorder must stay alive and in place for as long as
// the runner made from it is used.
struct RecordingRunner {
    std::optional<std::string> output;
    std::vector<std::vector<std::string>> runs;

    ToolRunner runner() {
        return {[](const std::string& tool) -> std::optional<std::string> {
                    return "/usr/bin/" + tool;
                },
                [this](const std::string& path, const std::vector<std::string>& args, double) {
                    std::vector<std::string> call = {path};
                    call.insert(call.end(), args.begin(), args.end());
                    runs.push_back(call);
                    return output;
                }};
    }
};
} // namespace

TEST(GraphicsAccelerators, ReadsDevicesFromSysfsAndNvidiaSmi) {
    auto smi = readFile(fixtures + "nvidia-smi.txt");
    ASSERT_TRUE(smi);
    struct Case {
        const char* root;
        std::vector<GraphicsDevice> expected;
        size_t toolRuns;
    };
    const Case cases[] = {
        // Connectors ("card0-DP-1") and render nodes are no devices; a card without
        // statistics has none.
        {"amdgpu",
         {{"AMD Radeon RX 6800", "amdgpu", GraphicsLoad{57, 1073741824}},
          {std::nullopt, "i915", std::nullopt}},
         0},
        // nvidia-smi runs only where the driver lists a GPU; "[N/A]" leaves a figure out.
        {"nvidia",
         {{"NVIDIA GeForce RTX 3080", "nvidia", GraphicsLoad{12, 1073741824}},
          {"NVIDIA RTX A4000", "nvidia", GraphicsLoad{31, std::nullopt}}},
         1},
        {"desktop", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        // The nvidia-smi text is on offer in each case, so the amdgpu tree would gain extra
        // devices if the tool were run there.
        RecordingRunner tool{*smi, {}};
        LinuxGraphicsAccelerators gpus(fixtures + c.root, tool.runner());
        EXPECT_EQ(gpus.devices(), c.expected);
        // Stops the test on a wrong count, since runs[0] is read next; its element 0 is the tool's
        // path and element 1 the first argument.
        ASSERT_EQ(tool.runs.size(), c.toolRuns);
        if (c.toolRuns) {
            EXPECT_EQ(tool.runs[0][0], "/usr/bin/nvidia-smi");
            EXPECT_EQ(tool.runs[0][1], "--query-gpu=name,utilization.gpu,memory.used");
        }
    }
    // A failing tool (its error text, or no output at all) yields no devices.
    EXPECT_TRUE(parseNvidiaSmi("NVIDIA-SMI has failed because it couldn't communicate\n").empty());
    RecordingRunner silent{std::nullopt, {}};
    EXPECT_TRUE(LinuxGraphicsAccelerators(fixtures + "nvidia", silent.runner()).devices().empty());
}
