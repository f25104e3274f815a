#pragma once

// Where the running program lies. An installed Vellicor is one folder (the bundle) holding the
// app, `tavry-cli` and `tavry-mcp` side by side with its "Info.json"; a program started from a
// build tree has no such folder around it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

struct AppBundle {
    // The program's path with every link resolved.
    std::string program;
    // The folder holding the program when an "Info.json" lies beside it; none otherwise.
    std::optional<std::string> folder;

    // The executable file `name` beside the program (`tavry-cli`, `tavry-mcp`), or none.
    std::optional<std::string> auxiliaryExecutable(std::string_view name) const;

    // The bundle around the program at `program` (a path with its links resolved).
    static AppBundle at(const std::filesystem::path& program);
};

// The bundle of this process, read once from /proc/self/exe.
const AppBundle& mainBundle();

// The user's home folder: $HOME when it is an absolute path, else the password database's.
std::string homeFolder();

} // namespace vellicor
