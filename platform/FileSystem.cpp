#include "platform/FileSystem.h"

#include "model/TextFields.h"
#include "model/UniqueFd.h"
#include "platform/UniqueDir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

std::optional<std::string> readFirstLine(const std::filesystem::path& path) {
    auto text = readFile(path, 64 * 1024);
    if (!text) return std::nullopt;
    auto end = text->find('\n');
    if (end != std::string::npos) text->resize(end);
    return text;
}

std::optional<std::string> readLink(const std::filesystem::path& path) {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink(path.c_str(), buf, PATH_MAX);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> listFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    const UniqueDir dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    return names;
}

namespace {

// A temporary file is the target's name, this mark and a random 32-bit number in decimal.
constexpr std::string_view temporaryMark = ".tmp-";

bool isTemporaryName(std::string_view name) {
    const auto mark = name.rfind(temporaryMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view digits = name.substr(mark + temporaryMark.size());
    if (digits.empty() || digits.size() > 10) return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= 0xffffffffULL;
}

bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool createFolders(const std::filesystem::path& folder) {
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        if (part != "/") ::mkdir(path.c_str(), 0700); // an existing one is left as it is
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool appendLine(const std::filesystem::path& path, std::string_view line, mode_t mode) {
    // A link planted where the file belongs is refused, never written through: what is
    // appended to is the file in our own folder or nothing.
    constexpr int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(::open(path.c_str(), flags));
    if (!fd && errno == ENOENT) {
        fd.reset(::open(path.c_str(), flags | O_CREAT | O_EXCL, mode));
        if (fd)
            ::fchmod(fd.get(), mode); // not narrowed by the umask
        else if (errno == EEXIST)
            fd.reset(::open(path.c_str(), flags));
    }
    if (!fd) return false;
    bool ok = true;
    struct stat st {};
    // Only a regular file of ours is appended to (a pipe put there would block the writer).
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ok = false;
    } else if (st.st_size > 0) {
        char last = 0;
        ssize_t n;
        do {
            n = ::pread(fd.get(), &last, 1, st.st_size - 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1)
            ok = false;
        else if (last != '\n')
            ok = writeAll(fd.get(), "\n");
    }
    if (ok) ok = writeAll(fd.get(), line);
    if (fd.close() != 0) ok = false; // a write may fail only here (a full disk over NFS)
    return ok;
}

std::vector<std::int32_t> listProcessIDs(int procFolder) {
    std::vector<std::int32_t> pids;
    if (procFolder < 0) return pids;
    // A descriptor of its own: the listing moves its position and closes it.
    const UniqueDir dir =
        UniqueDir::adopt(UniqueFd(::openat(procFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!dir) return pids;
    while (dirent* e = ::readdir(dir.get()))
        if (auto pid = parseProcessID(e->d_name)) pids.push_back(*pid);
    return pids;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view content, mode_t mode) {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    std::filesystem::path temp = path;
    temp += std::string(temporaryMark) + std::to_string(rng() & 0xffffffffULL);
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd) return false;
    ::fchmod(fd.get(), mode); // not narrowed by the umask
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fd.close() != 0) ok = false; // a write may fail only here (a full disk over NFS)
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        const int error = errno; // the step that failed tells why, not the clean-up
        ::unlink(temp.c_str());
        errno = error;
    }
    return ok;
}

int removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    for (const auto& name : listFolder(folder)) {
        if (!isTemporaryName(name)) continue;
        const std::filesystem::path path = folder / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now.tv_sec - st.st_mtim.tv_sec < age.count()) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

} // namespace vellicor
