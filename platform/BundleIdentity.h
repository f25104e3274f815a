#pragma once

// The app's identity on the desktop: its desktop-file id, the name of its single-instance
// socket and D-Bus object, and the prefix of its thread names all come from here.

#include <string_view>

namespace vellicor {

inline constexpr std::string_view bundleIdentifierPrefix = "dev.vellicor";
inline constexpr std::string_view bundleIdentifier = "dev.vellicor.Vellicor";
inline constexpr std::string_view appName = "Vellicor";

} // namespace vellicor
