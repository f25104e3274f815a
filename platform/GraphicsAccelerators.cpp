/*
 * Builds the device list from two sources: the card folders of sysfs under root_, then the CSV
 * lines of nvidia-smi, which parseNvidiaSmi turns into devices of the same shape. A card folder
 * yields an entry even when none of its files can be read; the facts that are missing stay absent.
 * Nothing is kept between calls, so each one reads the current figures.
 */
#include "platform/GraphicsAccelerators.h"

#include "model/Text.h"
#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace vellicor {

std::vector<std::string> nvidiaSmiArguments() {
    return {"--query-gpu=name,utilization.gpu,memory.used", "--format=csv,noheader,nounits"};
}

// Works from the right end of each line: "Card A, rev 2, 37, 512" gives the name "Card A, rev 2",
// 37 percent and 512 << 20 = 536870912 bytes. A line with fewer than two commas is dropped.
std::vector<GraphicsDevice> parseNvidiaSmi(std::string_view output) {
    std::vector<GraphicsDevice> devices;
    for (std::string_view line : splitLines(output)) {
        line = trim(line);
        if (line.empty()) continue;
        // The name may hold commas; the two figures are the last two fields.
        auto last = line.rfind(',');
        if (last == std::string_view::npos) continue;
        // When the only comma is the first character, last is 0 and this search finds that same
        // comma again; the test for middle == last then drops the line.
        auto middle = line.rfind(',', last == 0 ? 0 : last - 1);
        if (middle == std::string_view::npos || middle == last) continue;
        GraphicsDevice device;
        device.driver = "nvidia";
        if (auto name = trim(line.substr(0, middle)); !name.empty())
            device.name = sanitizeUtf8(name);
        GraphicsLoad load;
        load.busyPercent = parseSigned(trim(line.substr(middle + 1, last - middle - 1)));
        if (auto mib = parseUnsigned(trim(line.substr(last + 1)))) load.vramUsed = *mib << 20;
        device.load = load;
        devices.push_back(std::move(device));
    }
    return devices;
}

LinuxGraphicsAccelerators::LinuxGraphicsAccelerators(std::filesystem::path root, ToolRunner tools)
    : root_(std::move(root)), tools_(std::move(tools)) {}

std::vector<GraphicsDevice> LinuxGraphicsAccelerators::devices() {
    std::vector<GraphicsDevice> devices;
    const auto drm = root_ / "sys/class/drm";
    std::vector<std::pair<unsigned, std::string>> cards;
    for (const auto& name : listFolder(drm)) {
        // "card0" is a device; "card0-DP-1" one of its connectors.
        if (!name.starts_with("card")) continue;
        if (auto n = parseUnsigned(std::string_view(name).substr(4))) cards.emplace_back(*n, name);
    }
    // The pairs compare by number first, so card2 comes before card10, which sorting by name would
    // reverse.
    std::sort(cards.begin(), cards.end());
    for (const auto& [n, card] : cards) {
        const auto folder = drm / card / "device";
        GraphicsDevice device;
        if (auto model = readFirstLine(folder / "product_name"))
            if (auto text = trim(*model); !text.empty()) device.name = sanitizeUtf8(text);
        if (auto driver = readLink(folder / "driver")) {
            // The link's last component is the driver's name: a target ending in "drivers/amdgpu"
            // gives "amdgpu".
            auto slash = driver->rfind('/');
            device.driver =
                sanitizeUtf8(slash == std::string::npos ? *driver : driver->substr(slash + 1));
        }
        // The load depends on the busy figure: without a percentage, the memory file is not read
        // and load stays absent.
        if (auto busy = readFirstLine(folder / "gpu_busy_percent")) {
            if (auto percent = parseSigned(trim(*busy))) {
                GraphicsLoad load{percent, std::nullopt};
                if (auto vram = readFirstLine(folder / "mem_info_vram_used"))
                    load.vramUsed = parseUnsigned(trim(*vram));
                device.load = load;
            }
        }
        devices.push_back(std::move(device));
    }

    // nvidia-smi takes tens of milliseconds; run it only while the driver lists a GPU.
    if (tools_.which && tools_.run && !listFolder(root_ / "proc/driver/nvidia/gpus").empty()) {
        if (auto path = tools_.which("nvidia-smi")) {
            if (auto output = tools_.run(*path, nvidiaSmiArguments(), 2.0)) {
                for (auto& d : parseNvidiaSmi(*output))
                    devices.push_back(std::move(d));
            }
        }
    }
    return devices;
}

} // namespace vellicor
