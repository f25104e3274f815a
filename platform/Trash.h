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

    // Moves the entry at `path` (not what a link there points to), which must lie strictly
    // inside the folder `root`, into the trash, where the user can restore it from. The way
    // from `root` down is taken one name at a time through real folders, and the entry found
    // at its end is the one moved, so a folder swapped for a link on the way is refused and
    // never followed. The path is used as the bytes it is, whatever its encoding. True when
    // it was moved.
    virtual bool moveToTrash(const std::filesystem::path& root,
                             const std::filesystem::path& path) = 0;

    // Deletes everything in the user's trash folders for good. Never follows a link and never
    // descends into another mounted file system. None when the trash is empty afterwards,
    // else the message to show, which names what was left.
    virtual std::optional<std::string> empty() = 0;
};

} // namespace vellicor
