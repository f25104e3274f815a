#pragma once

// The folder the app and the two small programs meet in:
// $XDG_DATA_HOME/Vellicor (when XDG_DATA_HOME is absolute), else ~/.local/share/Vellicor.
// Every call creates the folder again (mode 0700, with missing parents), narrows it to 0700
// when it is ours and looser, ignores failures and returns the location anyway; the callers'
// reads and writes then fail on their own.

#include <filesystem>

namespace vellicor {

// The user's home folder: $HOME when set, else the password database's entry.
std::filesystem::path userHomeFolder();

std::filesystem::path sharedFolderURL();

// The "History" folder of the minute history inside the shared folder.
std::filesystem::path historyFolderURL();

// The "AppHistory" folder of the per-app history inside the shared folder.
std::filesystem::path appHistoryFolderURL();

} // namespace vellicor
