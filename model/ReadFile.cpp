#include "model/ReadFile.h"

#include "model/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellicor {

namespace {

// Reads from `file` up to `limit` bytes; the file is closed once read.
std::optional<std::string> readAll(UniqueFd file, const struct stat* status, std::size_t limit) {
    const int fd = file.get();
    std::string out;
    // A regular file tells its size: read it in one go into room made for it. Files of /proc
    // and /sys read as size 0 and take the loop below alone.
    struct stat st {};
    if (status)
        st = *status;
    else if (::fstat(fd, &st) != 0)
        st.st_mode = 0;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        out.resize(std::min(static_cast<std::size_t>(st.st_size), limit));
        std::size_t have = 0;
        while (have < out.size()) {
            ssize_t n = ::read(fd, out.data() + have, out.size() - have);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
        }
        out.resize(have); // a file that grew since goes on in the loop below
    }
    char buf[8192];
    while (out.size() < limit) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

} // namespace

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    return readAll(std::move(fd), nullptr, limit);
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // Opening a pipe for reading waits for a writer; without blocking it returns at once.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return readAll(std::move(fd), &st, limit);
}

} // namespace vellicor
