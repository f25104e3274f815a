#pragma once

// The orders the apps page lists apps and processes in, as its sort picker offers them, in
// the picker's order. Stored and compared by their raw values (the case names).

#include <QString>
#include <array>
#include <optional>
#include <string_view>

namespace vellicor {

enum class AppSort { cpu, memory, energy, disk, network, name };

inline constexpr std::array<AppSort, 6> allAppSorts = {
    AppSort::cpu, AppSort::memory, AppSort::energy, AppSort::disk, AppSort::network, AppSort::name};

constexpr std::string_view rawValue(AppSort sort) {
    constexpr std::string_view names[] = {"cpu", "memory", "energy", "disk", "network", "name"};
    return names[static_cast<int>(sort)];
}

// Exactly the six raw values; any other text ("CPU" too) gives none.
constexpr std::optional<AppSort> appSortFromRaw(std::string_view raw) {
    for (AppSort sort : allAppSorts)
        if (rawValue(sort) == raw) return sort;
    return std::nullopt;
}

// The picker's segment title: "CPU", "Memory", "Energy", "Disk", "Network", "Name".
QString segmentTitle(AppSort sort);

} // namespace vellicor
