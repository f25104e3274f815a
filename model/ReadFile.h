#pragma once

// Reading a whole file, for the app's readers of /proc and /sys and for tavry and tavry-mcp,
// which read the app's files. Never throws; a file that cannot be read is an absent result.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

// The whole file (up to `limit` bytes). Works for /proc and /sys files, whose size reads as 0.
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    std::size_t limit = 16 * 1024 * 1024);

// The whole file (up to `limit` bytes) when it is a regular file (a link to one counts), else
// absent, found without waiting: a pipe or a device put where a file of the user's should be
// neither blocks the caller nor feeds it without end.
std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                           std::size_t limit = 16 * 1024 * 1024);

} // namespace vellicor
