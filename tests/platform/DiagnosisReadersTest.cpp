// The readers the diagnosis takes from the machine: the boot time, the firmware's power
// profile and the desktop's settings tools.

#include "platform/BootTime.h"
#include "platform/PowerProfile.h"
#include "platform/SettingsTools.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {
const fs::path readings = fs::path(VELLICOR_FIXTURES) / "readings";

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string t = (fs::temp_directory_path() / "vellicor-tools-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

// An executable script in `folder` that writes its arguments, one a line, and then its process
// id to `out`.
void writeTool(const fs::path& folder, const std::string& name, const fs::path& out) {
    const fs::path tool = folder / name;
    std::ofstream(tool) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" $$ > '" << out.string()
                        << ".tmp' && mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
    ::chmod(tool.c_str(), 0755);
}
} // namespace

TEST(BootTime, ReadsTheKernelsRecordUnderTheRoot) {
    EXPECT_EQ(LinuxBootTime(readings / "machine").bootTime(), 1765965600);
    EXPECT_EQ(LinuxBootTime(readings / "laptop-charging").bootTime(), std::nullopt)
        << "a tree without /proc/stat";
}

TEST(PowerProfile, TheFirmwareProfileWithoutTheDaemon) {
    // A bus that is not connected stands for a machine without power-profiles-daemon.
    QDBusConnection none(QStringLiteral("no bus"));
    EXPECT_EQ(LinuxPowerProfile(none, readings / "power-saver").read().platformProfile,
              "low-power");
    auto bare = LinuxPowerProfile(none, readings / "machine").read();
    EXPECT_FALSE(bare.platformProfile);
    EXPECT_FALSE(bare.daemonProfile);
}

TEST(SettingsTools, EachDesktopTriesItsOwnToolsFirst) {
    using C = std::vector<std::vector<std::string>>;
    struct Case {
        const char* desktop;
        SettingsPane pane;
        C commands;
    };
    const C anyStorage = {{"baobab"}, {"filelight"}, {"qdirstat"}};
    const Case cases[] = {
        {"ubuntu:GNOME", SettingsPane::battery, {{"gnome-control-center", "power"}}},
        {"ubuntu:GNOME", SettingsPane::storage, anyStorage},
        {"KDE",
         SettingsPane::battery,
         {{"kcmshell6", "kcm_powerdevilprofilesconfig"},
          {"kcmshell5", "powerdevilprofilesconfig"},
          {"systemsettings"}}},
        {"KDE", SettingsPane::storage, {{"filelight"}, {"baobab"}, {"qdirstat"}}},
        {"xfce", SettingsPane::battery, {{"xfce4-power-manager-settings"}}},
        {"MATE",
         SettingsPane::storage,
         {{"mate-disk-usage-analyzer"}, {"baobab"}, {"filelight"}, {"qdirstat"}}},
        {"X-Cinnamon", SettingsPane::battery, {{"cinnamon-settings", "power"}}},
        // An unknown desktop, or none, tries the common power settings of the others.
        {"",
         SettingsPane::battery,
         {{"gnome-control-center", "power"},
          {"xfce4-power-manager-settings"},
          {"mate-power-preferences"}}},
        {"sway", SettingsPane::storage, anyStorage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        EXPECT_EQ(settingsToolCommands(c.desktop, c.pane), c.commands);
    }
}

TEST(SettingsTools, StartsTheFirstInstalledToolAndNothingWithoutOne) {
    TempFolder bin, out;
    const fs::path written = out.path / "args";
    // KDE's first choice is missing here; its second is installed.
    writeTool(bin.path, "kcmshell5", written);
    LinuxSettingsTools tools("KDE", {out.path, bin.path});
    EXPECT_EQ(
        tools.commandFor(SettingsPane::battery),
        (std::vector<std::string>{(bin.path / "kcmshell5").string(), "powerdevilprofilesconfig"}));
    ASSERT_TRUE(tools.open(SettingsPane::battery));
    for (int i = 0; i < 500 && !fs::exists(written); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(written);
    std::string self, argument, pid;
    std::getline(in, self);
    std::getline(in, argument);
    std::getline(in, pid);
    EXPECT_EQ(self, (bin.path / "kcmshell5").string());
    EXPECT_EQ(argument, "powerdevilprofilesconfig");
    // Once it ends it is reaped: not even a zombie is left.
    ASSERT_FALSE(pid.empty());
    const fs::path process = "/proc/" + pid;
    for (int i = 0; i < 500 && fs::exists(process); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(process));

    EXPECT_TRUE(tools.commandFor(SettingsPane::storage).empty());
    EXPECT_FALSE(tools.open(SettingsPane::storage));
}
