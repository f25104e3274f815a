#pragma once

// The command link "/usr/local/bin/tavry" to the bundle's `tavry-cli`, which makes it the
// terminal command `tavry`. Making it needs administrator rights: the link's paths go to the
// tools as separate arguments, never through a shell.

#include "platform/Administrator.h"
#include "platform/AppBundle.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

inline constexpr const char* commandLinkPath = "/usr/local/bin/tavry";

// True when `link` is a symbolic link whose text is exactly the path of the bundle's
// `tavry-cli` (no further resolving): a link to another copy's tool does not count.
bool isCommandLineToolInstalled(const AppBundle& bundle,
                                const std::filesystem::path& link = commandLinkPath);

// Makes `link` point at the bundle's `tavry-cli`, replacing whatever is there; its folder is
// made first when missing. None on success and when the user dismissed the password dialog
// (the caller reads the state again); otherwise the message to show.
std::optional<std::string>
installCommandLineTool(const AppBundle& bundle, Administrator& administrator,
                       const std::filesystem::path& link = commandLinkPath);

// The same for this copy of the app, through pkexec.
bool isCommandLineToolInstalled();
std::optional<std::string> installCommandLineTool();

} // namespace vellicor
