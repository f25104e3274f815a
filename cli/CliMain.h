#pragma once

// The tavry command: finds the command word and options, reads "snapshot.json" from the
// shared folder, notes on standard error when it is stale, and prints one command's output.

#include "model/SharedSnapshot.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// The file's content decoded, or absent when it is missing, unreadable or does not decode.
std::optional<SharedSnapshot> loadSharedSnapshot(const std::filesystem::path& file);

// Runs the command for the arguments (without the program path) and returns the exit status.
// "watch" returns only when the process is interrupted.
int cliMain(const std::vector<std::string>& args);

} // namespace vellicor
