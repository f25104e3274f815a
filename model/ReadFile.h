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

} // namespace vellicor
