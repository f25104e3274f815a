#include "platform/FreedesktopTrash.h"

#include "model/ReadFile.h"
#include "platform/BlockStorage.h"
#include "platform/FileSystem.h"
#include "platform/UniqueDir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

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

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether a file system is mounted at the entry `name` of the open folder (at the open folder
// itself when `name` is empty). A folder of the same file system bound elsewhere has the
// device number of its surroundings, so only the kernel's mount-root mark tells; kernels
// before 5.8 do not give it, and then a device number that differs from `device` does.
bool isMountRoot(int folder, const char* name, dev_t device) {
    struct statx sx {};
    const int flags = name[0] ? AT_SYMLINK_NOFOLLOW : AT_EMPTY_PATH;
    if (::statx(folder, name, flags, STATX_BASIC_STATS, &sx) != 0) return false;
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return makedev(sx.stx_dev_major, sx.stx_dev_minor) != device;
}

// What Empty Trash could not remove: the first two paths with why (what fits the page's three
// lines of error), and how many in all.
struct Removal {
    std::vector<std::string> left;
    std::size_t count = 0;
    void failed(const std::string& path, const std::string& why) {
        ++count;
        if (left.size() < 2) left.push_back(path + " (" + why + ")");
    }
    void failed(const std::string& path, int error) {
        failed(path, std::generic_category().message(error ? error : EIO));
    }
};

constexpr const char* notOwnFolder = "not a folder of yours";
constexpr const char* mounted = "a mounted file system";

void removeContents(int folder, const std::string& path, dev_t device, Removal& removal);

// Removes the entry `name` of the open folder: a folder with everything in it, anything else
// (links included) as itself. `path` names the entry in the message.
void removeEntry(int folder, const char* name, const std::string& path, dev_t device,
                 Removal& removal) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) removal.failed(path, errno);
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) removal.failed(path, errno);
        return;
    }
    // Something mounted inside the trash is another file system's business, a folder of this
    // same one bound there included: never emptied.
    if (st.st_dev != device || isMountRoot(folder, name, device)) {
        removal.failed(path, mounted);
        return;
    }
    UniqueFd child(::openat(folder, name, folderFlags));
    if (!child) {
        removal.failed(path, errno);
        return;
    }
    struct stat opened {};
    // The folder looked at must be the folder opened, or it was swapped meanwhile.
    if (::fstat(child.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino || isMountRoot(child.get(), "", device)) {
        removal.failed(path, mounted);
        return;
    }
    // A read-only folder of the user's own (module caches make them) cannot lose its entries
    // until it may be written again.
    if (opened.st_uid == ::getuid() && (opened.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(child.get(), (opened.st_mode & 07777) | S_IRWXU);
    const std::size_t before = removal.count;
    removeContents(child.get(), path, device, removal);
    // A folder that keeps what could not be removed is not named once more.
    if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && errno != ENOENT && removal.count == before)
        removal.failed(path, errno);
}

// Removes every entry of the open folder, which stays open and in place.
void removeContents(int folder, const std::string& path, dev_t device, Removal& removal) {
    UniqueDir dir = UniqueDir::adopt(UniqueFd(::dup(folder)));
    if (!dir) {
        removal.failed(path, errno);
        return;
    }
    // Names first, so that no listing stays open while the tree below is removed.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    dir.reset();
    for (const auto& name : names)
        removeEntry(folder, name.c_str(), path + "/" + name, device, removal);
}

// Empties "files" and "info" of one trash folder and drops its size cache.
void emptyTrashFolder(const fs::path& trash, Removal& removal) {
    UniqueFd top(::open(trash.c_str(), folderFlags));
    if (!top) {
        if (errno == ELOOP || errno == ENOTDIR)
            removal.failed(trash.string(), notOwnFolder);
        else if (errno != ENOENT)
            removal.failed(trash.string(), errno);
        return;
    }
    struct stat st {};
    if (::fstat(top.get(), &st) != 0) {
        removal.failed(trash.string(), errno);
        return;
    }
    for (const char* part : {"files", "info"}) {
        const std::string path = (trash / part).string();
        UniqueFd folder(::openat(top.get(), part, folderFlags));
        if (!folder) {
            if (errno == ELOOP || errno == ENOTDIR)
                removal.failed(path, notOwnFolder);
            else if (errno != ENOENT)
                removal.failed(path, errno);
            continue;
        }
        struct stat own {};
        if (::fstat(folder.get(), &own) != 0 || own.st_uid != ::getuid())
            removal.failed(path, notOwnFolder);
        else if (own.st_dev != st.st_dev || isMountRoot(folder.get(), "", st.st_dev))
            removal.failed(path, mounted);
        else
            removeContents(folder.get(), path, st.st_dev, removal);
    }
    // The cache of the sizes of trashed folders describes folders that are gone now.
    struct stat cache {};
    if (::fstatat(top.get(), "directorysizes", &cache, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(cache.st_mode))
        ::unlinkat(top.get(), "directorysizes", 0);
}

// Opens the folder `name` in `parent`, made private to the user when missing: a real folder of
// this user's own, never a link.
UniqueFd ownFolder(int parent, const char* name) {
    ::mkdirat(parent, name, 0700); // an existing one is left as it is
    UniqueFd folder(::openat(parent, name, folderFlags));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_uid != ::getuid()) return UniqueFd();
    return folder;
}

// The two folders of a trash that a move writes into.
struct OpenTrash {
    UniqueFd files;
    UniqueFd info;
    explicit operator bool() const { return files && info; }
};

OpenTrash noTrash() {
    return {UniqueFd(), UniqueFd()};
}

OpenTrash openTrash(UniqueFd trash) {
    if (!trash) return noTrash();
    struct stat st {};
    if (::fstat(trash.get(), &st) != 0 || st.st_uid != ::getuid()) return noTrash();
    return {ownFolder(trash.get(), "files"), ownFolder(trash.get(), "info")};
}

// The trash folder of the volume whose top folder is open: $top/.Trash/$uid when $top/.Trash
// is a real folder with the sticky bit, else $top/.Trash-$uid.
OpenTrash openVolumeTrash(int top) {
    const std::string uid = std::to_string(::getuid());
    UniqueFd shared(::openat(top, ".Trash", folderFlags));
    struct stat st {};
    if (shared && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX))
        if (auto trash = openTrash(ownFolder(shared.get(), uid.c_str()))) return trash;
    return openTrash(ownFolder(top, (".Trash-" + uid).c_str()));
}

// The path as a trash record writes it: every byte but the unreserved characters of a URI
// and "/" as "%XX", so that a newline or a byte that is not UTF-8 stays within its line.
std::string percentEncoded(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Moves the entry `name` of the open folder `parent` into the trash, its record saying it came
// from `original`. The record is made first under a name no other record has, then the entry
// goes to "files" under that name unless something is there already. 0, or the error.
int moveInto(const OpenTrash& trash, int parent, const std::string& name,
             const std::string& original) {
    const std::string record = "[Trash Info]\nPath=" + percentEncoded(original) +
                               "\nDeletionDate=" + deletionDate() + "\n";
    // Room for ".trashinfo" and a number within the longest name a folder takes.
    const std::string stem = name.substr(0, std::min<size_t>(name.size(), NAME_MAX - 20));
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = n == 1 ? stem : stem + "." + std::to_string(n);
        const std::string infoName = candidate + ".trashinfo";
        UniqueFd fd(::openat(trash.info.get(), infoName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return errno;
        }
        const bool written = writeAll(fd.get(), record);
        if (fd.close() != 0 || !written) {
            ::unlinkat(trash.info.get(), infoName.c_str(), 0);
            return EIO;
        }
        if (::renameat2(parent, name.c_str(), trash.files.get(), candidate.c_str(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        const int error = errno;
        ::unlinkat(trash.info.get(), infoName.c_str(), 0);
        if (error != EEXIST) return error;
    }
    return EEXIST;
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

bool FreedesktopTrash::moveToTrash(const fs::path& root, const fs::path& path) {
    const fs::path base = root.lexically_normal();
    const fs::path relative = path.lexically_normal().lexically_relative(base);
    std::vector<std::string> names;
    for (const auto& part : relative)
        if (!part.empty()) names.push_back(part.string());
    if (!base.is_absolute() || names.empty()) return false;
    for (const auto& name : names)
        if (name == "." || name == "..") return false;

    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return false;
    struct stat rootStat {};
    if (::fstat(folder.get(), &rootStat) != 0) return false;
    // The deepest folder on the way where a file system is mounted: the top of the volume the
    // entry lies on, when that is not the volume of the root.
    UniqueFd top;
    dev_t device = rootStat.st_dev;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        UniqueFd next(::openat(folder.get(), names[i].c_str(), folderFlags));
        struct stat st {};
        if (!next || ::fstat(next.get(), &st) != 0) return false;
        if (isMountRoot(next.get(), "", device)) top = UniqueFd(::dup(next.get()));
        device = st.st_dev;
        folder = std::move(next);
    }
    const std::string& name = names.back();
    struct stat entry {};
    if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISLNK(entry.st_mode))
        return false;
    // A volume mounted inside is a whole file system, not a folder in one.
    if (isMountRoot(folder.get(), name.c_str(), device)) return false;

    // The freedesktop trash is to be made when it is missing, private to the user; one that is
    // a link or not the user's own is never written into.
    createFolders(homeTrash_.parent_path());
    ::mkdir(homeTrash_.c_str(), 0700);
    const OpenTrash home = openTrash(UniqueFd(::open(homeTrash_.c_str(), folderFlags)));
    if (!home) return false;
    const std::string original = (base / relative).lexically_normal().string();
    const int error = moveInto(home, folder.get(), name, original);
    if (error != EXDEV) return error == 0;

    // On another volume than the home trash: that volume's own trash, at the top of the mount
    // the entry lies on (the root's own when none was crossed on the way).
    if (!top) {
        std::error_code ec;
        fs::path up = fs::canonical(base, ec);
        if (ec) return false;
        while (up != up.root_path() && !isMountPoint(up))
            up = up.parent_path();
        top = UniqueFd(::open(up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!top) return false;
    }
    const OpenTrash volume = openVolumeTrash(top.get());
    return volume && moveInto(volume, folder.get(), name, original) == 0;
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
    // A home trash that is a link or another user's folder is not emptied, and not passed
    // over in silence either.
    struct stat st {};
    if (::lstat(homeTrash_.c_str(), &st) == 0 && !isOwnFolder(homeTrash_))
        removal.failed(homeTrash_.string(), notOwnFolder);
    for (const auto& folder : trashFolders())
        emptyTrashFolder(folder, removal);
    if (removal.count == 0) return std::nullopt;
    std::string message = "Couldn't empty the Trash. Not removed: ";
    for (std::size_t i = 0; i < removal.left.size(); ++i)
        message += (i == 0 ? "" : ", ") + removal.left[i];
    if (removal.count > removal.left.size())
        message += " and " + std::to_string(removal.count - removal.left.size()) + " more";
    return message + ".";
}

} // namespace vellicor
