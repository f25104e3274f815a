#pragma once

// What the desktop knows about installed apps: app bundle folders and desktop entries.

#include <optional>
#include <string>

namespace vellicor {

// The names an app bundle folder gives itself in its "Info.json" (each absent when the file or
// the key is missing or not a text).
struct BundleFacts {
    std::optional<std::string> displayName; // "CFBundleDisplayName"
    std::optional<std::string> name;        // "CFBundleName"
    std::optional<std::string> identifier;  // "CFBundleIdentifier"
};

// A desktop entry ("applications/*.desktop" in the XDG data folders) of an app.
struct DesktopEntry {
    std::string file; // the .desktop file's path
    std::string id;   // its desktop-file id, "org.example.App.desktop"
    std::string name; // its "Name"
};

class InstalledApps {
public:
    virtual ~InstalledApps() = default;
    // Absent when there is no bundle folder at the path.
    virtual std::optional<BundleFacts> bundleFacts(const std::string& bundlePath) = 0;
    // The entry that launches this executable (by "Exec" or "TryExec"), not counting entries of
    // programs that run in a terminal ("Terminal=true").
    virtual std::optional<DesktopEntry> entryLaunching(const std::string& executable) = 0;
    // The entry with the id `appId` + ".desktop".
    virtual std::optional<DesktopEntry> entryWithId(const std::string& appId) = 0;
};

} // namespace vellicor
