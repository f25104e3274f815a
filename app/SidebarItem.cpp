/*
 * Turns a page into its texts, symbol name and colour. The four text functions share one lookup,
 * which uses the page's enum value as a row number in a constant table and converts the chosen
 * field to a QString. The colour takes a separate path, a switch over the same enum, so a new page
 * needs both a row and a case.
 */
#include "app/SidebarItem.h"

#include "ui/kit/Palette.h"

namespace vellicor {

namespace {

// Holds plain pointers to string literals, which live as long as the program, so nothing here is
// owned or freed.
struct Texts {
    const char* title;
    const char* shortTitle;
    const char* subtitle;
    const char* symbol;
};

const Texts& texts(SidebarItem item) {
    // Rows must follow the enum's order, since nothing else ties a row to its page.
    // SidebarItem::gpu, for example, has the value 6 and reads the seventh row, "GPU"; a row out
    // of place would give pages each other's texts.
    static const Texts table[] = {
        {"Overview", "Overview", "Your computer at a glance.", "gauge.with.dots.needle.67percent"},
        {"Apps", "Apps", "Every app with its helpers rolled up.", "square.grid.2x2"},
        {"CPU", "CPU", "How busy the processor is, core by core.", "cpu"},
        {"Memory", "Memory", "What's using memory, and whether the computer is short.",
         "memorychip"},
        {"Disk", "Disk", "Reads, writes and free space on every disk.", "internaldrive"},
        {"Network", "Network", "Traffic by interface and by app.", "network"},
        {"GPU", "GPU", "Graphics load and memory.", "square.stack.3d.up"},
        {"Battery & Power", "Battery", "Charge, health and power draw.", "bolt.batteryblock"},
        {"Temperatures & Fans", "Temperatures", "Temperature sensors, fans and throttling.",
         "thermometer.medium"},
        {"Developer", "Developer", "Dev servers, ports, Docker and Homebrew.", "hammer"},
        {"Coding Agents", "Agents", "Coding-agent sessions and everything they started.",
         "sparkles"},
        {"History", "History", "What used your computer, and when.", "clock.arrow.circlepath"},
        {"Why Is It Slow?", "Why Slow?", "Plain answers about what's slowing your computer.",
         "stethoscope"},
        {"Dev Cleanup", "Dev Cleanup", "Free space from caches and old builds.", "sparkles"},
    };
    // The index is not range-checked: `item` must be one of the enum's named values.
    return table[static_cast<int>(item)];
}

} // namespace

QString title(SidebarItem item) {
    return QString::fromUtf8(texts(item).title);
}

QString shortTitle(SidebarItem item) {
    return QString::fromUtf8(texts(item).shortTitle);
}

QString subtitle(SidebarItem item) {
    return QString::fromUtf8(texts(item).subtitle);
}

QString symbol(SidebarItem item) {
    return QString::fromUtf8(texts(item).symbol);
}

QColor tint(SidebarItem item) {
    switch (item) {
    case SidebarItem::overview:
        return Palette::mint();
    case SidebarItem::apps:
        return QColor::fromRgbF(0.95f, 0.55f, 0.15f);
    case SidebarItem::cpu:
        return Palette::blue();
    case SidebarItem::memory:
        return Palette::purple();
    case SidebarItem::disk:
        return Palette::amber();
    case SidebarItem::network:
        return Palette::teal();
    case SidebarItem::gpu:
        return Palette::magenta();
    case SidebarItem::battery:
        return Palette::green();
    case SidebarItem::sensors:
        return Palette::orange();
    case SidebarItem::developer:
        return Palette::indigo();
    case SidebarItem::agents:
        return Palette::violet();
    case SidebarItem::history:
        return Palette::emerald();
    case SidebarItem::diagnose:
        return Palette::red();
    case SidebarItem::cleanup:
        return Palette::cyan();
    }
    // Every named page has returned by now; this covers a value cast from outside the enum.
    return Palette::mint();
}

} // namespace vellicor
