#pragma once

// The desktop's light or dark preference, as the user set it for every app. On Linux desktops
// it is the freedesktop appearance setting ("org.freedesktop.appearance" "color-scheme") that
// the desktop portal serves; a session without one states no preference.

#include <cstdint>
#include <functional>

namespace vellicor {

enum class ColorSchemePreference { none, dark, light };

// The portal's number for the preference: 1 dark, 2 light; 0 and anything unknown is none.
constexpr ColorSchemePreference colorSchemeFromPortal(std::uint32_t value) {
    switch (value) {
    case 1:
        return ColorSchemePreference::dark;
    case 2:
        return ColorSchemePreference::light;
    default:
        return ColorSchemePreference::none;
    }
}

class DesktopAppearance {
public:
    virtual ~DesktopAppearance() = default;

    // The preference as last heard; none until the desktop has answered.
    virtual ColorSchemePreference colorScheme() const = 0;

    // `handler` runs on the main thread each time the preference changes, the first answer
    // included.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
};

} // namespace vellicor
