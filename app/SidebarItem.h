#pragma once

// The pages of the main window, in the order of the sidebar rail. Stored and passed around
// by their raw values (the case names).

#include <array>
#include <optional>
#include <string_view>

namespace vellicor {

enum class SidebarItem {
    overview,
    apps,
    cpu,
    memory,
    disk,
    network,
    gpu,
    battery,
    sensors,
    developer,
    agents,
    history,
    diagnose,
    cleanup
};

inline constexpr std::array<SidebarItem, 14> allSidebarItems = {
    SidebarItem::overview, SidebarItem::apps,      SidebarItem::cpu,    SidebarItem::memory,
    SidebarItem::disk,     SidebarItem::network,   SidebarItem::gpu,    SidebarItem::battery,
    SidebarItem::sensors,  SidebarItem::developer, SidebarItem::agents, SidebarItem::history,
    SidebarItem::diagnose, SidebarItem::cleanup};

constexpr std::string_view rawValue(SidebarItem item) {
    constexpr std::string_view names[] = {"overview", "apps",    "cpu",      "memory",  "disk",
                                          "network",  "gpu",     "battery",  "sensors", "developer",
                                          "agents",   "history", "diagnose", "cleanup"};
    return names[static_cast<int>(item)];
}

// Exactly the fourteen raw values; any other text (a capitalised one too) gives none.
constexpr std::optional<SidebarItem> sidebarItemFromRaw(std::string_view raw) {
    for (SidebarItem item : allSidebarItems)
        if (rawValue(item) == raw) return item;
    return std::nullopt;
}

} // namespace vellicor
