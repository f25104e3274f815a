#pragma once

// Small file operations shared by the Linux readers and the writers of the app's files.
// None of them throws; a failure is an absent result or false.

#include "model/ReadFile.h" // readFile

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vellicor {

// The first line of a file without its line feed (sysfs attributes hold one value each).
std::optional<std::string> readFirstLine(const std::filesystem::path& path);

// The target of a symbolic link, as stored.
std::optional<std::string> readLink(const std::filesystem::path& path);

// The names of a folder's entries ("." and ".." left out); empty when unreadable.
std::vector<std::string> listFolder(const std::filesystem::path& folder);

// The process ids of an open /proc folder (its numeric entries), in the kernel's order; empty
// when it cannot be read. The descriptor stays open.
std::vector<std::int32_t> listProcessIDs(int procFolder);

// Creates `folder` and each missing folder above it, private to the user. True when the
// folder exists afterwards.
bool createFolders(const std::filesystem::path& folder);

// Replaces `path` atomically: writes a temporary file in the same folder with `mode`, then
// renames it over the old one, so a reader sees either the old or the new content, never a
// part. Returns false (and leaves the old file) when any step fails, with errno telling why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                         mode_t mode = 0600);

// Removes from `folder` the temporary files that `writeFileAtomically` leaves behind when the
// program is killed between writing one and renaming it: regular files named as it names them
// ("snapshot.json.tmp-1234567") that were last written at least `age` ago; a younger one may
// belong to a write still going on in another copy of the app. Nothing else is touched.
// Returns how many were removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::seconds age = std::chrono::seconds(10));

// Appends `line` (which should end in a line feed) to the file at `path`, creating it with
// `mode` when it does not exist. When the file does not end in a line feed (a write cut off
// by a crash), one is written first, so the torn line never runs into the new one. Nothing
// is written when `path` is a link (it is never followed) or not a regular file of this user.
// Returns false when any step fails.
bool appendLine(const std::filesystem::path& path, std::string_view line, mode_t mode = 0600);

} // namespace vellicor
