#pragma once

// Opens the desktop's own settings tools: the disk-usage tool (what a Mac's Storage settings
// show) and the power settings. Each desktop has a short list of candidate commands, tried in
// order after the desktops named in XDG_CURRENT_DESKTOP (a list such as "ubuntu:GNOME"); the
// first whose program is installed runs, detached from the app, by its arguments alone.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

enum class SettingsPane { storage, battery };

class SettingsTools {
public:
    virtual ~SettingsTools() = default;
    // True when a tool was started.
    virtual bool open(SettingsPane pane) = 0;
};

// The candidate commands (program name, then its arguments) for the desktops named in
// `currentDesktop`, in the order they are tried, without repeats; the tools that work on any
// desktop come last.
std::vector<std::vector<std::string>> settingsToolCommands(std::string_view currentDesktop,
                                                           SettingsPane pane);

class LinuxSettingsTools final : public SettingsTools {
public:
    // Looks programs up in `folders`, in order. The app's: the absolute folders of PATH, then
    // the usual system ones.
    LinuxSettingsTools(std::string currentDesktop, std::vector<std::filesystem::path> folders);
    static LinuxSettingsTools fromEnvironment();

    bool open(SettingsPane pane) override;

    // The full command `open` would run, or empty when no candidate is installed.
    std::vector<std::string> commandFor(SettingsPane pane) const;

private:
    std::string desktop_;
    std::vector<std::filesystem::path> folders_;
};

} // namespace vellicor
