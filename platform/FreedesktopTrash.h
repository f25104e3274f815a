#pragma once

// The trash as freedesktop.org desktops share it (the same folders every file manager uses).
// Moving walks from the given root to the entry on open folder descriptors and renames the
// entry relative to its opened parent into "files" of the home trash, or, when the entry lies
// on another mounted file system, of that volume's trash folder; beside it goes the
// ".trashinfo" record that file managers restore from, its Path percent-encoded byte by byte.
// A trash folder (or its "files" and "info") that is a link or not this user's own is
// refused. Emptying removes the contents of "files" and "info" (and the "directorysizes"
// cache) of every trash folder of this user:
//   - the home trash, $XDG_DATA_HOME/Trash (else ~/.local/share/Trash);
//   - on every mounted file system, $top/.Trash/$uid when $top/.Trash is a real folder with
//     the sticky bit, and $top/.Trash-$uid, when each is a real folder owned by this user.
// Deleting works on open folder descriptors: a link is removed as a link, never followed, and
// a folder where a file system is mounted (another one, or a folder of the same one bound
// there) is left alone and named in the message.

#include "platform/Trash.h"

#include <vector>

namespace vellicor {

class FreedesktopTrash final : public Trash {
public:
    // The user's trash folders where the freedesktop trash puts them; the mounted file systems are
    // read from `mountinfo` each time the trash is emptied.
    FreedesktopTrash();
    FreedesktopTrash(std::filesystem::path homeTrash, std::filesystem::path mountinfo);

    // The home trash by the rule above (nothing is created).
    static std::filesystem::path defaultHomeTrash();

    bool isMountPoint(const std::filesystem::path& path) const override;
    bool moveToTrash(const std::filesystem::path& root, const std::filesystem::path& path) override;
    std::optional<std::string> empty() override;

    // The trash folders that exist now: the home trash first, then the volumes' in mount order.
    std::vector<std::filesystem::path> trashFolders() const;

private:
    std::filesystem::path homeTrash_;
    std::filesystem::path mountinfo_;
};

} // namespace vellicor
