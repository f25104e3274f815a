#pragma once

// What the app's "Info.json" says about itself, for the update check: its version, its build
// number and, optionally, another update feed than the built-in one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

struct BundleInfo {
    // Each is present only when the file holds text under its key.
    std::optional<std::string> shortVersion; // "CFBundleShortVersionString"
    std::optional<std::string> version;      // "CFBundleVersion"
    std::optional<std::string> updateURL;    // "TavryUpdateURL"

    // The app's version text: "0" when the file gives none.
    std::string currentVersion() const;
    // The build number, a whole decimal number with an optional sign: 0 when the file gives
    // none, or something else (empty, a dotted version, too large for 64 bits).
    std::int64_t currentBuild() const;

    // Reads the file; a missing or unreadable file, or one that is not a JSON object, gives
    // nothing.
    static BundleInfo read(const std::filesystem::path& file);
};

} // namespace vellicor
