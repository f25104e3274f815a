#pragma once

#include "model/UniqueFd.h"

#include <dirent.h>

namespace vellicor {

// Owns one open listing of a folder (a DIR*) and closes it, with its descriptor, when dropped.
class UniqueDir {
public:
    UniqueDir() = default;
    explicit UniqueDir(DIR* dir) noexcept : dir_(dir) {}
    UniqueDir(UniqueDir&& other) noexcept : dir_(other.release()) {}
    UniqueDir& operator=(UniqueDir&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueDir(const UniqueDir&) = delete;
    UniqueDir& operator=(const UniqueDir&) = delete;
    ~UniqueDir() { reset(); }

    // A listing of the open folder `folder`, which then belongs to the listing. When none can
    // be made the descriptor is closed and errno tells why.
    static UniqueDir adopt(UniqueFd folder);

    DIR* get() const noexcept { return dir_; }
    explicit operator bool() const noexcept { return dir_ != nullptr; }
    // The listing's own descriptor, for the *at() calls on its entries.
    int fd() const noexcept { return ::dirfd(dir_); }

    DIR* release() noexcept {
        DIR* dir = dir_;
        dir_ = nullptr;
        return dir;
    }

    void reset(DIR* dir = nullptr) noexcept {
        if (dir_ && dir_ != dir) ::closedir(dir_);
        dir_ = dir;
    }

private:
    DIR* dir_ = nullptr;
};

} // namespace vellicor
