/*
 * Reads a file into a buffer that is reused from call to call and grows only when a larger size is
 * needed. read fills in the bytes and the zero tail, while room does the allocating; a later read
 * or release can end the life of earlier pointers and views.
 */
#include "model/FileBuffer.h"

#include "model/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

bool FileBuffer::read(const std::filesystem::path& path, std::size_t spare, std::size_t limit) {
    size_ = 0;
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return false;
    const int fd = file.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // Room for the size the file has now; a file that grows while it is read gets more.
    std::size_t have = std::min(
        std::max<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), 4096),
        limit);
    room(have + spare, 0);
    while (size_ < limit) {
        // The buffer is full at the expected size, so a small read onto the stack looks for the
        // end first; a file of unchanged size thus needs no larger buffer.
        if (size_ == have) {
            char more[4096];
            const ssize_t n = ::read(fd, more, std::min(sizeof more, limit - size_));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            have = std::min(std::max(have * 2, size_ + static_cast<std::size_t>(n)), limit);
            std::memcpy(room(have + spare, size_) + size_, more, static_cast<std::size_t>(n));
            size_ += static_cast<std::size_t>(n);
            continue;
        }
        const ssize_t n = ::read(fd, bytes_.get() + size_, have - size_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        size_ += static_cast<std::size_t>(n);
    }
    std::memset(bytes_.get() + size_, 0, spare);
    return true;
}

void FileBuffer::release() {
    bytes_.reset();
    capacity_ = 0;
    size_ = 0;
}

char* FileBuffer::room(std::size_t size, std::size_t keep) {
    if (size > capacity_) {
        // Grows by half unless more is asked for: from 1000, a request for 1200 gives 1500 and one
        // for 4000 gives 4000.
        capacity_ = std::max(size, capacity_ * 3 / 2);
        std::unique_ptr<char[]> grown(new char[capacity_]);
        if (keep > 0) std::memcpy(grown.get(), bytes_.get(), keep);
        bytes_ = std::move(grown);
    }
    return bytes_.get();
}

} // namespace vellicor
