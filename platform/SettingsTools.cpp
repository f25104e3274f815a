/*
 * Finds and starts the tool for a settings pane on the current desktop. `open` asks `commandFor`
 * for a command; that walks the candidates from `settingsToolCommands`, takes the first one whose
 * program exists in one of the folders and puts its full path in front, as `spawnDetached` needs.
 * The desktop name and folder list are fixed at construction, but the disk is searched again at
 * each call, so a tool installed while the app runs is found.
 */
#include "platform/SettingsTools.h"

#include "platform/ChildReaper.h"
#include "platform/SpawnSetup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace vellicor {

namespace {

using Command = std::vector<std::string>;

struct DesktopTools {
    std::vector<std::string_view> desktops; // XDG_CURRENT_DESKTOP names, upper case
    std::vector<Command> storage;
    std::vector<Command> battery;
};

// Built at the first call and kept for the life of the process. The desktop names are views of
// string literals, so they stay valid as long as the table does.
const std::vector<DesktopTools>& desktopTools() {
    static const std::vector<DesktopTools> table = {
        {{"GNOME", "UNITY", "BUDGIE", "PANTHEON"},
         {{"baobab"}},
         {{"gnome-control-center", "power"}}},
        // Plasma 6's module names, then Plasma 5's, then the settings window itself.
        {{"KDE"},
         {{"filelight"}},
         {{"kcmshell6", "kcm_powerdevilprofilesconfig"},
          {"kcmshell5", "powerdevilprofilesconfig"},
          {"systemsettings"}}},
        {{"XFCE"}, {}, {{"xfce4-power-manager-settings"}}},
        {{"MATE"}, {{"mate-disk-usage-analyzer"}}, {{"mate-power-preferences"}}},
        {{"X-CINNAMON", "CINNAMON"}, {}, {{"cinnamon-settings", "power"}}},
        {{"LXQT"}, {}, {{"lxqt-config-powermanagement"}}},
    };
    return table;
}

// Disk-usage tools run the same on any desktop; power settings belong to their own desktop,
// and are tried elsewhere only when the desktop is not one of the table's.
const std::vector<Command> anyDesktopStorage = {{"baobab"}, {"filelight"}, {"qdirstat"}};
const std::vector<Command> unknownDesktopBattery = {{"gnome-control-center", "power"},
                                                    {"xfce4-power-manager-settings"},
                                                    {"mate-power-preferences"}};

// Works byte by byte. The cast to unsigned char matters: `std::toupper` is undefined for the
// negative values a plain char can hold.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// `stat` follows symbolic links, so a link to a program counts. The regular-file test is needed
// because a folder that may be entered passes the X_OK test too.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Starts `argv` (argv[0] an absolute path) in a session of its own, with the app's
// environment, nothing of the app's open files, and the signals at their defaults. The reaper
// waits for it, so that it leaves no zombie when it exits.
bool spawnDetached(const std::vector<std::string>& command) {
    SpawnSetup setup(/*newSession=*/true);
    // File actions run in the order they are added: the three standard streams are put on
    // /dev/null first, then everything from descriptor 3 up is closed.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    // The pointers borrow the strings of `command`, which outlives the call; the list must end in
    // a null pointer.
    std::vector<char*> argv;
    for (const auto& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // `posix_spawn` does no PATH search, unlike `posix_spawnp`, and returns its error number
    // instead of setting errno. The pid means something only when it returned 0.
    int rc = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) return false;
    ChildReaper::forProcess().reap(pid);
    return true;
}

} // namespace

// For "ubuntu:GNOME" and storage, UBUNTU matches no row, GNOME adds baobab, and the general list
// then adds filelight and qdirstat, its own baobab being a repeat. For battery the same text gives
// just gnome-control-center, since one known name is enough to rule out the fallbacks.
std::vector<Command> settingsToolCommands(std::string_view currentDesktop, SettingsPane pane) {
    std::vector<Command> out;
    auto add = [&](const std::vector<Command>& commands) {
        for (const auto& c : commands)
            if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    bool known = false;
    std::string_view rest = currentDesktop;
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string name = upper(rest.substr(0, colon));
        // The last name has no colon after it; emptying `rest` then ends the loop.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        for (const auto& d : desktopTools()) {
            if (std::find(d.desktops.begin(), d.desktops.end(), name) == d.desktops.end()) continue;
            known = true;
            add(pane == SettingsPane::storage ? d.storage : d.battery);
        }
    }
    if (pane == SettingsPane::storage)
        add(anyDesktopStorage);
    else if (!known)
        add(unknownDesktopBattery);
    return out;
}

LinuxSettingsTools::LinuxSettingsTools(std::string currentDesktop,
                                       std::vector<std::filesystem::path> folders)
    : desktop_(std::move(currentDesktop)), folders_(std::move(folders)) {}

LinuxSettingsTools LinuxSettingsTools::fromEnvironment() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    std::vector<std::filesystem::path> folders;
    // Relative entries, empty ones among them, are dropped, so every command found has an absolute
    // path. A repeated folder keeps its first place.
    auto add = [&](std::filesystem::path folder) {
        if (folder.is_absolute() &&
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    };
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            add(std::filesystem::path(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin", "/snap/bin"})
        add(folder);
    // A std::string can't be built from a null pointer, so an unset variable becomes an empty
    // name, which matches no desktop.
    return LinuxSettingsTools(desktop ? desktop : "", std::move(folders));
}

// Candidates are the outer loop, so a better candidate in the last folder wins over a lesser one
// in the first.
std::vector<std::string> LinuxSettingsTools::commandFor(SettingsPane pane) const {
    for (auto command : settingsToolCommands(desktop_, pane)) {
        for (const auto& folder : folders_) {
            auto program = folder / command.front();
            if (!isExecutableFile(program)) continue;
            command.front() = program.string();
            return command;
        }
    }
    return {};
}

// True says that the process was started, not that the tool went on to show anything.
bool LinuxSettingsTools::open(SettingsPane pane) {
    auto command = commandFor(pane);
    return !command.empty() && spawnDetached(command);
}

} // namespace vellicor
