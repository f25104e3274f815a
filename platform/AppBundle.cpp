/*
 * Finds the running program through /proc/self/exe, the files beside it and the user's home
 * folder. mainBundle builds its answer once through AppBundle::at; an unreadable link leaves the
 * program path empty, and then neither folder nor helper is found.
 */
#include "platform/AppBundle.h"

#include "platform/FileSystem.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;

std::optional<std::string> AppBundle::auxiliaryExecutable(std::string_view name) const {
    if (program.empty()) return std::nullopt;
    const fs::path path = fs::path(program).parent_path() / name;
    struct stat st {};
    // stat follows links, so a link to a regular file counts. The type test is needed because
    // folders can pass X_OK too.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK))
        return std::nullopt;
    return path.string();
}

AppBundle AppBundle::at(const fs::path& program) {
    AppBundle bundle;
    bundle.program = program.string();
    const fs::path folder = program.parent_path();
    struct stat st {};
    // A bare program name has no parent folder; without the empty test, Info.json would be looked
    // for in the working directory.
    if (!folder.empty() && ::stat((folder / "Info.json").c_str(), &st) == 0 && S_ISREG(st.st_mode))
        bundle.folder = folder.string();
    return bundle;
}

const AppBundle& mainBundle() {
    static const AppBundle bundle = [] {
        // The kernel's link names the program with every link resolved; a program replaced
        // on disk since it started (an update) reads " (deleted)" after its path.
        std::string program = readLink("/proc/self/exe").value_or("");
        constexpr std::string_view deleted = " (deleted)";
        if (program.ends_with(deleted)) program.resize(program.size() - deleted.size());
        return AppBundle::at(program);
    }();
    return bundle;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

} // namespace vellicor
