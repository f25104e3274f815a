#pragma once

// The colour themes. Colours are opaque sRGB components 0..1; the UI kit turns them into
// its own colour type.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

enum class AppTheme { system, terminal, amber, midnight, plum, neon, champagne, paper };

inline constexpr std::array<AppTheme, 8> allAppThemes = {
    AppTheme::system, AppTheme::terminal, AppTheme::amber,     AppTheme::midnight,
    AppTheme::plum,   AppTheme::neon,     AppTheme::champagne, AppTheme::paper};

constexpr std::string_view rawValue(AppTheme t) {
    constexpr std::string_view names[] = {"system", "terminal", "amber",     "midnight",
                                          "plum",   "neon",     "champagne", "paper"};
    return names[static_cast<int>(t)];
}

constexpr std::optional<AppTheme> appThemeFromRaw(std::string_view raw) {
    for (AppTheme t : allAppThemes)
        if (rawValue(t) == raw) return t;
    return std::nullopt;
}

// The raw value with its first letter in upper case: "System", "Terminal", ...
inline std::string displayName(AppTheme t) {
    std::string name(rawValue(t));
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

constexpr RGB accentColor(AppTheme t) {
    constexpr RGB colors[] = {{0.16, 0.78, 0.55}, {0.3, 0.95, 0.4},   {1.0, 0.7, 0.2},
                              {0.4, 0.55, 1.0},   {0.78, 0.42, 0.95}, {1.0, 0.25, 0.7},
                              {0.85, 0.72, 0.5},  {0.2, 0.25, 0.32}};
    return colors[static_cast<int>(t)];
}

// None for the system theme: the desktop's own window background is used.
constexpr std::optional<RGB> backgroundColor(AppTheme t) {
    constexpr RGB colors[] = {{0, 0, 0},          {0.03, 0.06, 0.04}, {0.08, 0.05, 0.01},
                              {0.04, 0.06, 0.13}, {0.09, 0.05, 0.12}, {0.06, 0.03, 0.08},
                              {0.98, 0.96, 0.92}, {0.97, 0.97, 0.96}};
    if (t == AppTheme::system) return std::nullopt;
    return colors[static_cast<int>(t)];
}

constexpr bool isMonospaced(AppTheme t) {
    return t == AppTheme::terminal || t == AppTheme::amber;
}

} // namespace vellicor
