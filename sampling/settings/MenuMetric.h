#pragma once

// The metrics a tray item or popup shows, and by which the overview cards and top-app lists
// rank apps. Stored in the settings as their raw values.

#include <array>
#include <optional>
#include <string_view>

namespace vellicor {

enum class MenuMetric { cpu, memory, gpu, network, disk, battery, temperature, fans };

inline constexpr std::array<MenuMetric, 8> allMenuMetrics = {
    MenuMetric::cpu,  MenuMetric::memory,  MenuMetric::gpu,         MenuMetric::network,
    MenuMetric::disk, MenuMetric::battery, MenuMetric::temperature, MenuMetric::fans};

constexpr std::string_view rawValue(MenuMetric m) {
    constexpr std::string_view names[] = {"cpu",  "memory",  "gpu",         "network",
                                          "disk", "battery", "temperature", "fans"};
    return names[static_cast<int>(m)];
}

constexpr std::optional<MenuMetric> menuMetricFromRaw(std::string_view raw) {
    for (MenuMetric m : allMenuMetrics)
        if (rawValue(m) == raw) return m;
    return std::nullopt;
}

// How a tray item shows its metric.
enum class MenuStyle { value, graph, both };

inline constexpr std::array<MenuStyle, 3> allMenuStyles = {MenuStyle::value, MenuStyle::graph,
                                                           MenuStyle::both};

constexpr std::string_view rawValue(MenuStyle s) {
    constexpr std::string_view names[] = {"value", "graph", "both"};
    return names[static_cast<int>(s)];
}

constexpr std::optional<MenuStyle> menuStyleFromRaw(std::string_view raw) {
    for (MenuStyle s : allMenuStyles)
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

} // namespace vellicor
