/*
 * Lookups go to three separate maps that the test fills, so an entry reachable both by program
 * path and by id has to be put in both. Keys must match exactly, and an unknown key gives nullopt.
 */
#pragma once

// Installed apps held in memory.

#include "platform/InstalledApps.h"

#include <map>

namespace vellicor {

class FakeInstalledApps final : public InstalledApps {
public:
    std::map<std::string, BundleFacts> bundles;       // by bundle folder
    std::map<std::string, DesktopEntry> byExecutable; // by program path
    std::map<std::string, DesktopEntry> byId;         // by app id (no ".desktop")
    int bundleReads = 0;

    std::optional<BundleFacts> bundleFacts(const std::string& bundlePath) override {
        // Counted before the lookup, so misses are included and a test can tell whether a repeated
        // question was read again.
        ++bundleReads;
        auto it = bundles.find(bundlePath);
        if (it == bundles.end()) return std::nullopt;
        return it->second;
    }
    std::optional<DesktopEntry> entryLaunching(const std::string& executable) override {
        auto it = byExecutable.find(executable);
        if (it == byExecutable.end()) return std::nullopt;
        return it->second;
    }
    std::optional<DesktopEntry> entryWithId(const std::string& appId) override {
        auto it = byId.find(appId);
        if (it == byId.end()) return std::nullopt;
        return it->second;
    }
};

} // namespace vellicor
