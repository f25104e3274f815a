#pragma once

// A depth-first walk of a folder tree that asks, folder by folder, whether to go in. Entries
// come in the order the file system lists them; a folder's contents follow it at once. Links
// are reported as links and never followed; an entry or folder that cannot be read is passed
// over and the walk goes on.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

struct FolderEntry {
    std::string_view name;
    const std::string& path;         // the root's path, then the names below it joined by "/"
    int depth;                       // 1 for an entry directly inside the root
    std::optional<bool> isDirectory; // none when the entry's kind could not be read
    bool isLink = false;
};

// Calls `visit` for every entry under `root` (the root itself is not reported, and a root
// that is a link to a folder is followed). `visit` returns whether to go into the entry; the
// answer counts only for folders that are not links.
void walkFolder(const std::filesystem::path& root,
                const std::function<bool(const FolderEntry&)>& visit);

} // namespace vellicor
