#pragma once

// The user's trash: moving a file or folder into it, and emptying it. On Linux this is the
// trash that freedesktop.org desktops share: the home trash in the user's data folder and the
// per-volume trash folders at the top of other mounted file systems.

#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

class Trash {
public:
    virtual ~Trash() = default;

    // True when another file system is mounted at `path` (the path itself, links not
    // followed). Such a folder is never moved: it is a whole volume, not a folder in one.
    virtual bool isMountPoint(const std::filesystem::path& path) const = 0;

    // Moves the entry at `path` (not what a link there points to) into the trash, where the
    // user can restore it from. True when it was moved.
    virtual bool moveToTrash(const std::filesystem::path& path) = 0;

    // Deletes everything in the user's trash folders for good. Never follows a link and never
    // descends into another file system. None when the trash is empty afterwards, else the
    // message to show.
    virtual std::optional<std::string> empty() = 0;
};

} // namespace vellicor
