#include "app/CommandLineTool.h"

#include "platform/FileSystem.h"
#include "platform/PkexecAdministrator.h"

#include <sys/stat.h>

namespace vellicor {

namespace fs = std::filesystem;

bool isCommandLineToolInstalled(const AppBundle& bundle, const fs::path& link) {
    const auto destination = readLink(link);
    if (!destination) return false;
    const auto tool = bundle.auxiliaryExecutable("tavry-cli");
    return tool && *destination == *tool;
}

std::optional<std::string> installCommandLineTool(const AppBundle& bundle,
                                                  Administrator& administrator,
                                                  const fs::path& link) {
    const auto tool = bundle.auxiliaryExecutable("tavry-cli");
    if (!tool) return "The command-line tool isn't in this build of Vellicor.";

    auto failure = [](const AdministratorResult& result) -> std::optional<std::string> {
        if (result.outcome == AdministratorResult::Outcome::cancelled) return std::nullopt;
        if (!result.message.empty()) return result.message;
        return "Couldn't install the command.";
    };
    // The folder is there on every usual system; making it only when it is missing spares the
    // user a second password dialog.
    struct stat st {};
    const fs::path folder = link.parent_path();
    if (::stat(folder.c_str(), &st) != 0) {
        auto made = administrator.run("/usr/bin/mkdir", {"-p", "--", folder.string()});
        if (made.outcome != AdministratorResult::Outcome::succeeded) return failure(made);
    }
    // -f replaces a file or link already there; -n and -T take the link's name as the thing to
    // replace, never as a folder to put the link in (a link to a folder included).
    auto linked = administrator.run("/usr/bin/ln", {"-sfnT", "--", *tool, link.string()});
    if (linked.outcome != AdministratorResult::Outcome::succeeded) return failure(linked);
    return std::nullopt;
}

bool isCommandLineToolInstalled() {
    return isCommandLineToolInstalled(mainBundle());
}

std::optional<std::string> installCommandLineTool() {
    PkexecAdministrator administrator;
    return installCommandLineTool(mainBundle(), administrator);
}

} // namespace vellicor
