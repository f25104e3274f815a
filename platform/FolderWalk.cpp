#include "platform/FolderWalk.h"

#include "platform/UniqueDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellicor {

namespace {

// Walks the open folder `fd` whose path is `path`; takes over the descriptor. The folders
// above keep their listings open meanwhile, one descriptor per level.
void walkOpen(UniqueFd fd, std::string& path, int depth,
              const std::function<bool(const FolderEntry&)>& visit) {
    const UniqueDir dir = UniqueDir::adopt(std::move(fd));
    if (!dir) return;
    const size_t base = path.size();
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        std::optional<bool> isDirectory;
        bool isLink = false;
        switch (e->d_type) {
        case DT_DIR:
            isDirectory = true;
            break;
        case DT_LNK:
            isDirectory = false, isLink = true;
            break;
        case DT_UNKNOWN: {
            // Some file systems do not say in the listing: ask for this entry alone.
            struct stat st {};
            if (::fstatat(dir.fd(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                isDirectory = S_ISDIR(st.st_mode);
                isLink = S_ISLNK(st.st_mode);
            }
            break;
        }
        default:
            isDirectory = false;
            break;
        }
        if (base == 0 || path[base - 1] != '/') path += '/';
        path += name;
        const FolderEntry entry{name, path, depth, isDirectory, isLink};
        if (visit(entry) && isDirectory.value_or(false) && !isLink) {
            UniqueFd child(
                ::openat(dir.fd(), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child) walkOpen(std::move(child), path, depth + 1, visit);
        }
        path.resize(base);
    }
}

} // namespace

void walkFolder(const std::filesystem::path& root,
                const std::function<bool(const FolderEntry&)>& visit) {
    UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) return;
    std::string path = root.string();
    walkOpen(std::move(fd), path, 1, visit);
}

} // namespace vellicor
