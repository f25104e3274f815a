#include "platform/GraphicsAccelerators.h"

#include "model/Text.h"
#include "platform/FileSystem.h"
#include "platform/TextFields.h"

#include <algorithm>

namespace vellicor {

using nlohmann::json;

std::vector<std::string> nvidiaSmiArguments() {
    return {"--query-gpu=name,utilization.gpu,memory.used", "--format=csv,noheader,nounits"};
}

std::vector<json> parseNvidiaSmi(std::string_view output) {
    std::vector<json> devices;
    for (std::string_view line : splitLines(output)) {
        line = trim(line);
        if (line.empty()) continue;
        // The name may hold commas; the two figures are the last two fields.
        auto last = line.rfind(',');
        if (last == std::string_view::npos) continue;
        auto middle = line.rfind(',', last == 0 ? 0 : last - 1);
        if (middle == std::string_view::npos || middle == last) continue;
        auto name = trim(line.substr(0, middle));
        auto util = parseSigned(trim(line.substr(middle + 1, last - middle - 1)));
        auto mib = parseUnsigned(trim(line.substr(last + 1)));
        json stats = json::object();
        if (util) stats["Device Utilization %"] = *util;
        if (mib) stats["vramUsedBytes"] = *mib * 1024 * 1024;
        json device = {{"IOClass", "nvidia"}, {"PerformanceStatistics", stats}};
        if (!name.empty()) device["model"] = sanitizeUtf8(name);
        devices.push_back(std::move(device));
    }
    return devices;
}

LinuxGraphicsAccelerators::LinuxGraphicsAccelerators(std::filesystem::path root, ToolRunner tools)
    : root_(std::move(root)), tools_(std::move(tools)) {}

std::optional<std::vector<json>> LinuxGraphicsAccelerators::accelerators() {
    std::vector<json> devices;
    const auto drm = root_ / "sys/class/drm";
    std::vector<std::pair<unsigned, std::string>> cards;
    for (const auto& name : listFolder(drm)) {
        // "card0" is a device; "card0-DP-1" one of its connectors.
        if (!name.starts_with("card")) continue;
        if (auto n = parseUnsigned(std::string_view(name).substr(4))) cards.emplace_back(*n, name);
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& [n, card] : cards) {
        const auto device = drm / card / "device";
        json properties = json::object();
        if (auto model = readFirstLine(device / "product_name")) {
            auto text = trim(*model);
            if (!text.empty()) properties["model"] = sanitizeUtf8(text);
        }
        if (auto driver = readLink(device / "driver")) {
            auto slash = driver->rfind('/');
            properties["IOClass"] =
                sanitizeUtf8(slash == std::string::npos ? *driver : driver->substr(slash + 1));
        }
        if (auto busy = readFirstLine(device / "gpu_busy_percent")) {
            if (auto percent = parseSigned(trim(*busy))) {
                json stats = {{"Device Utilization %", *percent}};
                if (auto vram = readFirstLine(device / "mem_info_vram_used"))
                    if (auto bytes = parseUnsigned(trim(*vram))) stats["vramUsedBytes"] = *bytes;
                properties["PerformanceStatistics"] = std::move(stats);
            }
        }
        devices.push_back(std::move(properties));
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
