#include "platform/FreedesktopTrash.h"

#include "model/ReadFile.h"
#include "platform/BlockStorage.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// File systems of the kernel's own interfaces: no user keeps a trash there, and looking at an
// automount point would mount it.
bool holdsNoTrash(std::string_view fsType) {
    static const std::set<std::string_view> kinds = {
        "autofs", "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs",
        "devpts", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",
        "pstore", "rpc_pipefs",  "securityfs", "selinuxfs", "sysfs",   "tracefs"};
    return kinds.contains(fsType);
}

// A real folder (not a link) owned by this user.
bool isOwnFolder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

struct Removal {
    int firstError = 0;
    void failed(int error) {
        if (firstError == 0) firstError = error ? error : EIO;
    }
};

void removeContents(int folder, dev_t device, Removal& removal);

// Removes the entry `name` of the open folder: a folder with everything in it, anything else
// (links included) as itself.
void removeEntry(int folder, const char* name, dev_t device, Removal& removal) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) removal.failed(errno);
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) removal.failed(errno);
        return;
    }
    // Something mounted inside the trash is another file system's business: never emptied.
    if (st.st_dev != device) {
        removal.failed(EXDEV);
        return;
    }
    int child = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
        removal.failed(errno);
        return;
    }
    struct stat opened {};
    // The folder looked at must be the folder opened, or it was swapped meanwhile.
    if (::fstat(child, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(child);
        removal.failed(EAGAIN);
        return;
    }
    // A read-only folder of the user's own (module caches make them) cannot lose its entries
    // until it may be written again.
    if (opened.st_uid == ::getuid() && (opened.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(child, (opened.st_mode & 07777) | S_IRWXU);
    removeContents(child, device, removal);
    ::close(child);
    if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT) removal.failed(errno);
}

// Removes every entry of the open folder, which stays open and in place.
void removeContents(int folder, dev_t device, Removal& removal) {
    int listing = ::dup(folder);
    if (listing < 0) {
        removal.failed(errno);
        return;
    }
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        removal.failed(errno);
        ::close(listing);
        return;
    }
    // Names first, so that no listing stays open while the tree below is removed.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names)
        removeEntry(folder, name.c_str(), device, removal);
}

// Empties "files" and "info" of one trash folder and drops its size cache.
void emptyTrashFolder(const fs::path& trash, Removal& removal) {
    int top = ::open(trash.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0) {
        if (errno != ENOENT) removal.failed(errno);
        return;
    }
    struct stat st {};
    if (::fstat(top, &st) != 0) {
        removal.failed(errno);
        ::close(top);
        return;
    }
    for (const char* part : {"files", "info"}) {
        int folder = ::openat(top, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            if (errno != ENOENT) removal.failed(errno);
            continue;
        }
        struct stat own {};
        if (::fstat(folder, &own) == 0 && own.st_dev == st.st_dev)
            removeContents(folder, st.st_dev, removal);
        else
            removal.failed(EXDEV);
        ::close(folder);
    }
    // The cache of the sizes of trashed folders describes folders that are gone now.
    struct stat cache {};
    if (::fstatat(top, "directorysizes", &cache, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(cache.st_mode))
        ::unlinkat(top, "directorysizes", 0);
    ::close(top);
}

} // namespace

FreedesktopTrash::FreedesktopTrash()
    : FreedesktopTrash(defaultHomeTrash(), "/proc/self/mountinfo") {}

FreedesktopTrash::FreedesktopTrash(fs::path homeTrash, fs::path mountinfo)
    : homeTrash_(std::move(homeTrash)), mountinfo_(std::move(mountinfo)) {}

fs::path FreedesktopTrash::defaultHomeTrash() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "Trash";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".local/share/Trash";
}

bool FreedesktopTrash::isMountPoint(const fs::path& path) const {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Kernels before 5.8 do not say: a folder on another device than its parent is mounted.
    struct stat self {
    }, parent{};
    if (::lstat(path.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
    if (::stat((path / "..").c_str(), &parent) != 0) return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool FreedesktopTrash::moveToTrash(const fs::path& path) {
    // The freedesktop trash is to be made when it is missing. Qt does not make the data
    // folder it lies in, and without one it goes on with an empty trash path, moving the
    // entry into "files" below the working folder: so the folders are made here, and nothing
    // moves without them.
    std::error_code ec;
    const bool made = !fs::exists(homeTrash_, ec);
    for (const char* part : {"files", "info"}) {
        fs::create_directories(homeTrash_ / part, ec);
        if (!isOwnFolder(homeTrash_ / part)) return false;
    }
    if (made) fs::permissions(homeTrash_, fs::perms::owner_all, ec); // the user's alone
    return QFile::moveToTrash(QFile::decodeName(path.c_str()));
}

std::vector<fs::path> FreedesktopTrash::trashFolders() const {
    std::vector<fs::path> folders;
    auto add = [&](const fs::path& folder) {
        if (!isOwnFolder(folder)) return;
        for (const auto& known : folders)
            if (known == folder) return;
        folders.push_back(folder);
    };
    add(homeTrash_);
    const std::string uid = std::to_string(::getuid());
    for (const auto& mount : parseMountinfo(readFile(mountinfo_).value_or(""))) {
        if (holdsNoTrash(mount.fsType)) continue;
        const fs::path top = mount.mountPoint;
        // The shared ".Trash" counts only as the freedesktop trash allows it: a real folder with
        // the sticky bit, so no other user can have swapped in the folder named for us.
        struct stat shared {};
        if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
            (shared.st_mode & S_ISVTX))
            add(top / ".Trash" / uid);
        add(top / (".Trash-" + uid));
    }
    return folders;
}

std::optional<std::string> FreedesktopTrash::empty() {
    Removal removal;
    for (const auto& folder : trashFolders())
        emptyTrashFolder(folder, removal);
    if (removal.firstError == 0) return std::nullopt;
    return "Couldn't empty the Trash: " + std::generic_category().message(removal.firstError) + ".";
}

} // namespace vellicor
