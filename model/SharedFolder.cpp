#include "model/SharedFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::filesystem::path dataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    return homeFolder() / ".local" / "share";
}

// mkdir -p with mode 0700 for every folder it creates; errors are ignored.
void createFolders(const std::filesystem::path& folder) {
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        if (part != "/") ::mkdir(path.c_str(), 0700);
    }
}

// What the app keeps is the user's alone: one of our folders made looser than 0700 (by hand,
// or by a umask of an older copy) is narrowed again. A link or another user's folder is left
// as it is; writes into it fail on their own.
void makePrivate(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
}

} // namespace

std::filesystem::path userHomeFolder() {
    return homeFolder();
}

std::filesystem::path sharedFolderURL() {
    auto folder = dataHome() / "Vellicor";
    createFolders(folder);
    makePrivate(folder);
    return folder;
}

std::filesystem::path historyFolderURL() {
    auto folder = sharedFolderURL() / "History";
    ::mkdir(folder.c_str(), 0700);
    makePrivate(folder);
    return folder;
}

std::filesystem::path appHistoryFolderURL() {
    auto folder = sharedFolderURL() / "AppHistory";
    ::mkdir(folder.c_str(), 0700);
    makePrivate(folder);
    return folder;
}

} // namespace vellicor
