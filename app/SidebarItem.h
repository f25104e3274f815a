#pragma once

// The fourteen pages of the main window, with the texts, symbols and colours under which every
// window, menu and popup names them. Stored and passed around by their raw values (the case
// names). The enum's order is the View menu's; the rail groups the pages in an order of its
// own.

#include <QColor>
#include <QString>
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

// The page's full name: the window title, the View menu and the page header.
QString title(SidebarItem item);
// The rail's name for the page, and the diagnosis page's "Open …" buttons.
QString shortTitle(SidebarItem item);
// The line under the page header's title.
QString subtitle(SidebarItem item);
// The name of the page's symbol.
QString symbol(SidebarItem item);
// The page's colour, from the kit's palette (the apps page's orange is its own).
QColor tint(SidebarItem item);

} // namespace vellicor
