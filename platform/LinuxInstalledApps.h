#pragma once

// Installed apps from the XDG data folders. The index of desktop entries is built on first
// need and again when an "applications" folder has changed (checked at most every few
// seconds), so a lookup is a map search.

#include "platform/InstalledApps.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellicor {

class LinuxInstalledApps final : public InstalledApps {
public:
    // Data folders and the search path from the environment (XDG_DATA_HOME, XDG_DATA_DIRS,
    // with the Flatpak and Snap export folders added when missing; PATH).
    LinuxInstalledApps();
    // Data folders in order of precedence, and the folders an "Exec" program is looked up in.
    LinuxInstalledApps(std::vector<std::filesystem::path> dataFolders,
                       std::vector<std::filesystem::path> searchPath);

    std::optional<BundleFacts> bundleFacts(const std::string& bundlePath) override;
    std::optional<DesktopEntry> entryLaunching(const std::string& executable) override;
    std::optional<DesktopEntry> entryWithId(const std::string& appId) override;

private:
    void refresh();
    std::vector<std::filesystem::path> programPaths(std::string_view program) const;

    std::vector<std::filesystem::path> dataFolders_;
    std::vector<std::filesystem::path> searchPath_;
    std::mutex mutex_;
    bool indexed_ = false;
    std::chrono::steady_clock::time_point checked_{};
    std::vector<std::filesystem::file_time_type> stamps_;
    std::vector<DesktopEntry> entries_;
    std::unordered_map<std::string, std::size_t> byId_;         // id to entry
    std::unordered_map<std::string, std::size_t> byExecutable_; // program path to entry
};

// The program an "Exec" value starts, when it is the entry's own program: "env" and its
// assignments skipped; absent when the line passes the program anything but options and
// field codes (an interpreter running a script, "sh -c", a launcher running another app).
std::optional<std::string> execProgram(std::string_view exec);

} // namespace vellicor
