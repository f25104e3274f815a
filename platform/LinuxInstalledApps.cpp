/*
 * Indexes the desktop entries of several data folders, to find one by its id or by the path of the
 * program it launches, and reads a bundle's names from its Info.json. Both entry lookups lock
 * mutex_ and call refresh(), which rebuilds the index only when a folder's time stamp has changed.
 * A rebuild passes each file through parseDesktopFile, execProgram and programPaths. The two maps
 * hold positions in entries_, so all three are cleared and filled together. Folder order is
 * priority: the first entry to claim an id or a program keeps it.
 */
#include "platform/LinuxInstalledApps.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// Empty parts are dropped, so "/a::/b" gives "/a" and "/b", and callers may read the first
// character of a part without a check. An unset variable (null) gives an empty list.
std::vector<std::string> splitColons(const char* text) {
    std::vector<std::string> parts;
    if (!text) return parts;
    std::string_view s = text;
    size_t at = 0;
    while (at <= s.size()) {
        size_t end = s.find(':', at);
        if (end == std::string_view::npos) end = s.size();
        if (end > at) parts.emplace_back(s.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The escapes of desktop-entry string values.
std::string unescapeValue(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash before any other character is dropped and that character kept, so a doubled
        // backslash becomes one. A lone backslash at the very end stays as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            char c = v[++i];
            out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += v[i];
        }
    }
    return out;
}

struct ParsedEntry {
    std::string type, name, exec, tryExec;
    bool hidden = false;
    bool terminal = false;
};

// Only keys of the "[Desktop Entry]" group count, so the Name or Exec of an action group further
// down cannot replace the main one. Keys must match whole: a translated "Name[de]" is passed over.
// Of a key given twice, the last value stands.
ParsedEntry parseDesktopFile(std::string_view text) {
    ParsedEntry e;
    bool inMain = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key == "Type")
            e.type = unescapeValue(value);
        else if (key == "Name")
            e.name = unescapeValue(value);
        else if (key == "Exec")
            e.exec = unescapeValue(value);
        else if (key == "TryExec")
            e.tryExec = unescapeValue(value);
        else if (key == "Hidden")
            e.hidden = value == "true";
        else if (key == "Terminal")
            e.terminal = value == "true";
    }
    return e;
}

// The arguments of an "Exec" value: blanks separate them, double quotes group, and inside
// quotes a backslash takes the next character literally.
std::vector<std::string> execArguments(std::string_view exec) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t'))
            ++i;
        if (i >= exec.size()) break;
        std::string arg;
        if (exec[i] == '"') {
            ++i;
            while (i < exec.size() && exec[i] != '"') {
                // This is the second round of unescaping for Exec, since unescapeValue has already
                // run on the whole value: four backslashes in the file are two here and one in the
                // argument.
                if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
                arg += exec[i++];
            }
            // Steps over the closing quote. When the quote is never closed, i goes one past the
            // end, which the loop conditions tolerate.
            ++i;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t')
                arg += exec[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

// The check for a regular file is needed because folders usually pass X_OK too. stat follows
// links, so a link to a program counts.
bool isExecutableFile(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// Gives the program only when the command line stands for that program alone. "env LANG=C viewer
// --new %U" gives "viewer", as options and field codes are allowed after it. "python3 tool.py"
// gives nothing: the plain argument means that the entry launches the script, and tying it to
// python3 would claim every process of the interpreter.
std::optional<std::string> execProgram(std::string_view exec) {
    auto args = execArguments(exec);
    size_t i = 0;
    if (i < args.size() && fs::path(args[i]).filename() == "env") {
        ++i;
        // Skips the options and NAME=value settings of env to reach the program it starts.
        while (i < args.size() && (args[i].find('=') != std::string::npos || args[i][0] == '-'))
            ++i;
    }
    if (i >= args.size() || args[i].empty()) return std::nullopt;
    std::string program = args[i];
    for (++i; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool option = !a.empty() && a[0] == '-';
        bool fieldCode = a.size() == 2 && a[0] == '%';
        if (!option && !fieldCode) return std::nullopt;
    }
    return program;
}

// Fills dataFolders_ from highest to lowest priority: the user's own folder, the system folders,
// then the exports. Relative paths are ignored throughout, so the result does not depend on the
// working folder.
LinuxInstalledApps::LinuxInstalledApps() {
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        dataFolders_.emplace_back(dataHome);
    else if (home && home[0] == '/')
        dataFolders_.push_back(fs::path(home) / ".local/share");
    auto dirs = splitColons(std::getenv("XDG_DATA_DIRS"));
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    for (const auto& d : dirs)
        if (d[0] == '/') dataFolders_.emplace_back(d);
    // Flatpak and Snap export their apps' entries here; a session that was not started
    // through their profile scripts lacks them in XDG_DATA_DIRS.
    std::vector<fs::path> exports;
    if (home && home[0] == '/')
        exports.push_back(fs::path(home) / ".local/share/flatpak/exports/share");
    exports.emplace_back("/var/lib/flatpak/exports/share");
    exports.emplace_back("/var/lib/snapd/desktop");
    // Adds an export folder only if it is not listed yet, so one already named in XDG_DATA_DIRS
    // keeps its earlier place and is not scanned twice.
    for (const auto& e : exports)
        if (std::find(dataFolders_.begin(), dataFolders_.end(), e) == dataFolders_.end())
            dataFolders_.push_back(e);
    for (const auto& p : splitColons(std::getenv("PATH")))
        if (p[0] == '/') searchPath_.emplace_back(p);
}

LinuxInstalledApps::LinuxInstalledApps(std::vector<fs::path> dataFolders,
                                       std::vector<fs::path> searchPath)
    : dataFolders_(std::move(dataFolders)), searchPath_(std::move(searchPath)) {}

// Touches none of the index, so it takes no lock. A folder whose Info.json is missing or malformed
// still gives a BundleFacts, with every name absent.
std::optional<BundleFacts> LinuxInstalledApps::bundleFacts(const std::string& bundlePath) {
    std::error_code ec;
    if (!fs::is_directory(bundlePath, ec)) return std::nullopt;
    BundleFacts facts;
    auto text = readFile(fs::path(bundlePath) / "Info.json", 1024 * 1024);
    if (!text) return facts;
    // With exceptions turned off, malformed text gives a discarded value, which the is_object test
    // below turns away.
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return facts;
    auto textOf = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    facts.displayName = textOf("CFBundleDisplayName");
    facts.name = textOf("CFBundleName");
    facts.identifier = textOf("CFBundleIdentifier");
    return facts;
}

// Gives the paths under which a process of this program may be known: the one found and, where
// links lead elsewhere, the real file. If /usr/bin/viewer links to /opt/viewer/bin/viewer, both
// are returned. A bare name takes the first match in searchPath_, as a shell does; a relative path
// with a slash gives none.
std::vector<fs::path> LinuxInstalledApps::programPaths(std::string_view program) const {
    std::vector<fs::path> paths;
    fs::path found;
    if (program.find('/') != std::string_view::npos) {
        if (program[0] == '/') found = fs::path(program).lexically_normal();
    } else {
        for (const auto& dir : searchPath_) {
            fs::path candidate = dir / program;
            if (isExecutableFile(candidate)) {
                found = candidate.lexically_normal();
                break;
            }
        }
    }
    // Snap's commands all lead to the one snap program; snap apps are known by their unit.
    if (found.empty() || found.string().starts_with("/snap/bin/")) return paths;
    paths.push_back(found);
    std::error_code ec;
    fs::path real = fs::canonical(found, ec);
    if (!ec && real != found) paths.push_back(real);
    return paths;
}

// The caller must hold mutex_. Folder times are looked at no more than once in five seconds, and
// an unchanged set of them leaves the index alone.
void LinuxInstalledApps::refresh() {
    auto now = std::chrono::steady_clock::now();
    if (indexed_ && now - checked_ < std::chrono::seconds(5)) return;
    checked_ = now;
    std::vector<fs::file_time_type> stamps;
    for (const auto& folder : dataFolders_) {
        std::error_code ec;
        auto stamp = fs::last_write_time(folder / "applications", ec);
        // A folder that cannot be read gets a default stamp, which keeps the list aligned with
        // dataFolders_ and makes a folder that appears later count as a change.
        stamps.push_back(ec ? fs::file_time_type{} : stamp);
    }
    if (indexed_ && stamps == stamps_) return;
    stamps_ = std::move(stamps);
    indexed_ = true;
    entries_.clear();
    byId_.clear();
    byExecutable_.clear();

    std::unordered_map<std::string, bool> seenIds; // an earlier folder's entry wins, even hidden
    for (const auto& folder : dataFolders_) {
        fs::path apps = folder / "applications";
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator
                 it(apps, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        // Directory order is unspecified; sorting settles which of two entries for the same
        // program wins.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // The id is the path below "applications" with dashes for slashes:
            // "kde/viewer.desktop" becomes "kde-viewer.desktop".
            std::string id = file.lexically_relative(apps).string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is claimed before the file is read or judged, so a user's entry with
            // Hidden=true also masks the system's entry of that id.
            if (!seenIds.emplace(id, true).second) continue;
            auto text = readFile(file, 256 * 1024);
            if (!text) continue;
            ParsedEntry parsed = parseDesktopFile(*text);
            if (parsed.hidden || parsed.type != "Application") continue;
            // The 8 is the length of ".desktop": without a Name, "org.example.App.desktop" is
            // shown as "org.example.App".
            std::string name = parsed.name.empty() ? id.substr(0, id.size() - 8) : parsed.name;
            size_t index = entries_.size();
            entries_.push_back(DesktopEntry{file.string(), id, name});
            // Done before the terminal check, so entryWithId finds terminal programs that
            // entryLaunching leaves out.
            byId_.emplace(id, index);
            // A program run in a terminal (an editor, a shell, an interpreter) is started from
            // terminals in many unrelated ways: its entry does not make a process of that
            // program an app of its own.
            if (parsed.terminal) continue;
            std::vector<fs::path> programs;
            if (auto program = execProgram(parsed.exec)) programs = programPaths(*program);
            if (!parsed.tryExec.empty())
                for (auto& p : programPaths(parsed.tryExec))
                    programs.push_back(std::move(p));
            for (const auto& p : programs)
                byExecutable_.emplace(p.string(), index);
        }
    }
}

// The path is compared as text, so it must be absolute and normalized like those programPaths
// stores. The entry is returned as a copy, which stays valid when a later refresh clears entries_.
std::optional<DesktopEntry> LinuxInstalledApps::entryLaunching(const std::string& executable) {
    std::lock_guard lock(mutex_);
    refresh();
    auto it = byExecutable_.find(executable);
    if (it == byExecutable_.end()) return std::nullopt;
    return entries_[it->second];
}

std::optional<DesktopEntry> LinuxInstalledApps::entryWithId(const std::string& appId) {
    std::lock_guard lock(mutex_);
    refresh();
    auto it = byId_.find(appId + ".desktop");
    if (it == byId_.end()) return std::nullopt;
    return entries_[it->second];
}

} // namespace vellicor
