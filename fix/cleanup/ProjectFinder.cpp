/*
 * Finds the build folders inside projects and turns the large ones into cleanup items. The default
 * and chosen roots are merged into one list without repeats, each root is walked for folders with
 * a recognised name, folders reached twice are dropped, and the rest are measured with du and
 * dated by their project's last activity. Walking and dropping repeats happen on the calling
 * thread first; measuring then runs a few folders at a time. Nothing is removed here: an item just
 * carries the path to trash.
 */
#include "fix/cleanup/CleanupScanner.h"
#include "fix/cleanup/ConcurrentLoop.h"
#include "model/Formatters.h"
#include "platform/FolderWalk.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace vellicor {

namespace fs = std::filesystem;
using Clock = CleanupScanner::Clock;

namespace {

// Looked for directly inside the home folder, in this order.
constexpr std::array<std::string_view, 12> defaultProjectFolders = {
    "Developer", "Projects", "projects", "Code",  "code",    "src",
    "dev",       "GitHub",   "repos",    "Sites", "Desktop", "Documents"};

// Never entered, at any depth.
constexpr std::array<std::string_view, 9> neverEntered = {"Library",  ".Trash", "Applications",
                                                          "Pictures", "Movies", "Music",
                                                          ".git",     "Pods",   "DerivedData"};

// Entries of a project that are rebuilt or machine-made, so touching them is no activity.
constexpr std::array<std::string_view, 6> notActivity = {"node_modules", "target", ".next",
                                                         ".DS_Store",    "dist",   "build"};

// Build folders lie at depths 1 to 6 below a root.
constexpr int deepestBuildFolder = 6;

template <size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Looks at a link itself instead of following it, so a dangling link counts as existing. An entry
// whose status can't be read counts as missing.
bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The real path, links resolved; the path itself when that fails.
fs::path realPath(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    return ec ? path : real;
}

// No value when the time can't be read, so callers can tell an unknown age from a real one. The
// file clock has its own epoch, hence the conversion to system time before it is compared with
// `now`.
std::optional<Clock::time_point> modified(const fs::path& path) {
    std::error_code ec;
    auto when = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::time_point_cast<Clock::duration>(std::chrono::file_clock::to_sys(when));
}

// Walks one root with the build-folder rules, appending what it recognises.
void walkRoot(const fs::path& root, std::vector<CleanupScanner::FoundFolder>& found) {
    walkFolder(root, [&](const FolderEntry& entry) {
        // The walk enters a folder when this callback returns true. The checks run from general to
        // specific: the optional `isDirectory` must be known to hold a value before it is
        // dereferenced, and links are refused so the walk can't loop or leave the root through
        // one.
        if (entry.depth > deepestBuildFolder) return false;
        if (!entry.isDirectory) return false; // its kind could not be read: nothing to enter
        if (!*entry.isDirectory || entry.isLink) return false;
        const std::string_view name = entry.name;
        if (among(neverEntered, name)) return false;
        // Hidden folders are skipped, with .next let through because it is one of the build
        // folders looked for below.
        if (name.starts_with('.') && name != ".next") return false;

        const std::string_view path = entry.path;
        // Cuts the name and the slash before it: "/home/u/app/node_modules" loses 12 + 1
        // characters and leaves "/home/u/app". Both views point into the entry, so `record` copies
        // them into paths of their own.
        const std::string_view parent = path.substr(0, path.size() - name.size() - 1);
        auto record = [&](const char* label) {
            found.push_back({fs::path(path), fs::path(parent), label});
        };
        if (name == "node_modules") {
            // A match is never entered, so packages nested in it are not listed apart from it. The
            // parent test covers a root that itself lies inside some node_modules, where a find
            // would be part of a larger one.
            if (parent.find("/node_modules/") == std::string_view::npos) record("node_modules");
            return false;
        }
        // The name alone is too common to go by, so Cargo.toml must sit beside it. A target folder
        // without one falls through to the last line and is walked like any other folder.
        if (name == "target" && entryExists(fs::path(parent) / "Cargo.toml")) {
            record("Rust build");
            return false;
        }
        if (name == ".next" && entryExists(fs::path(parent) / "package.json")) {
            record(".next build");
            return false;
        }
        // Entries below a folder at the deepest depth could never be build folders.
        return entry.depth < deepestBuildFolder;
    });
}

} // namespace

// Default folders are taken when they exist; the given roots are added unchecked. Defaults come
// first, so when a given root leads to the same place, the default's spelling is the one kept.
std::vector<fs::path> CleanupScanner::projectRootFolders(const std::vector<std::string>& roots,
                                                         const fs::path& home) {
    std::vector<fs::path> candidates;
    for (auto name : defaultProjectFolders)
        if (fs::path folder = home / name; entryExists(folder)) candidates.push_back(folder);
    for (const auto& root : roots)
        candidates.emplace_back(root);
    std::vector<fs::path> kept;
    // Real paths are used for comparing, while `kept` holds the paths as they were written. If
    // "code" is a link to "Code", both resolve to one folder and just "Code" stays.
    std::vector<fs::path> seen;
    for (auto& root : candidates) {
        fs::path real = realPath(root);
        if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
        seen.push_back(std::move(real));
        kept.push_back(std::move(root));
    }
    return kept;
}

std::vector<CleanupScanner::FoundFolder>
CleanupScanner::walkProjects(const std::vector<fs::path>& roots) {
    std::vector<FoundFolder> found;
    for (const auto& root : roots)
        walkRoot(root, found);
    // Roots that overlap (a project folder added inside a default one) reach the same build
    // folders twice; counting them once keeps the totals true and the clean honest.
    std::vector<FoundFolder> distinct;
    std::vector<fs::path> seen;
    for (auto& folder : found) {
        fs::path real = realPath(folder.folder);
        if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
        seen.push_back(std::move(real));
        distinct.push_back(std::move(folder));
    }
    return distinct;
}

// Takes the newest modification time among the project folder, its direct entries and git's index.
// Deeper files are not looked at, so an edit far down shows up just when one of these changes too.
// Empty when none of the times could be read.
std::optional<Clock::time_point> CleanupScanner::lastActivity(const fs::path& project) {
    std::optional<Clock::time_point> newest;
    auto consider = [&](std::optional<Clock::time_point> when) {
        if (when && (!newest || *when > *newest)) newest = when;
    };
    consider(modified(project));
    std::error_code ec;
    // A read error ends the loop quietly, and the times gathered up to then still count.
    for (fs::directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (among(notActivity, name)) continue;
        consider(modified(it->path()));
    }
    const fs::path index = project / ".git/index";
    if (entryExists(index)) consider(modified(index));
    return newest;
}

std::optional<CleanupItem> CleanupScanner::makeProjectItem(const FoundFolder& found, int staleDays,
                                                           const fs::path& home,
                                                           const ToolLauncher& tools,
                                                           Clock::time_point now) {
    // Size comes first, so the activity lookup is spared for folders at or below the threshold,
    // which yield no item.
    const std::uint64_t size = duSize(found.folder, tools);
    if (size <= projectThreshold) return std::nullopt;
    int ageDays = 0;
    if (auto last = lastActivity(found.project)) {
        // Whole days, cut towards zero: 2,678,399 seconds is one short of 31 days and gives 30. A
        // time in the future gives zero or a negative age, and the clamp keeps the value within
        // int. When no activity is known the age stays 0.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - *last).count();
        ageDays = static_cast<int>(std::clamp<std::int64_t>(seconds / 86400, INT32_MIN, INT32_MAX));
    }
    return CleanupItem{found.folder.string(),
                       CleanupItem::Group::projects,
                       found.project.filename().string(),
                       found.label + " \u00b7 " + abbreviatingWithTilde(found.project, home),
                       CleanupItem::Kind::trash({found.folder.string()}),
                       size,
                       ageDays,
                       ageDays >= staleDays};
}

std::vector<CleanupItem>
CleanupScanner::findProjectBuildFolders(const std::vector<std::string>& roots, int staleDays,
                                        const Environment& environment, Clock::time_point now) {
    const fs::path& home = environment.places.home;
    const auto found = walkProjects(projectRootFolders(roots, home));
    // One slot per folder, made before the loop, lets each body write its own element without a
    // lock and keeps the items in walk order whichever measurement ends first.
    std::vector<std::optional<CleanupItem>> made(found.size());
    forEachConcurrently(environment.pool, found.size(), [&](std::size_t i) {
        made[i] = makeProjectItem(found[i], staleDays, home, *environment.tools, now);
    });
    std::vector<CleanupItem> items;
    for (auto& item : made)
        if (item) items.push_back(std::move(*item));
    return items;
}

} // namespace vellicor
