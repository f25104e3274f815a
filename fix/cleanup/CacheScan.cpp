/*
 * Finds disk space that can be won back and describes it as a list of cleanup items. performScan
 * drives it: it builds the cache table, sizes the rows concurrently through measureCache and
 * duSize, then adds items for simulators, Homebrew and Docker when their tools are found, and
 * finally the build folders of projects. Each item made here carries the folders to trash or the
 * command to run; this code only measures and describes, and carries none of them out. A tool that
 * fails counts as size 0, so its item drops out instead of stopping the scan.
 */
#include "fix/cleanup/CleanupScanner.h"
#include "fix/cleanup/ConcurrentLoop.h"
#include "model/TextFields.h"
#include "sampling/Proc.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vellicor {

namespace fs = std::filesystem;
using Group = CleanupItem::Group;

namespace {

// Looks at the entry itself without following a symbolic link, so a dangling link counts as
// existing. Any error, such as a folder that may not be read, counts as absent.
bool entryExists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Folders in order, each once.
std::vector<fs::path> distinct(std::vector<fs::path> folders) {
    // Paths are compared as written, not resolved on disk. If cacheHome were "Library/Caches"
    // under home, both CocoaPods folders would be the same path; kept twice, their size would be
    // counted twice.
    std::vector<fs::path> out;
    for (auto& folder : folders)
        if (std::find(out.begin(), out.end(), folder) == out.end())
            out.push_back(std::move(folder));
    return out;
}

// Where Homebrew keeps its downloads: macOS's place, then Linuxbrew's.
std::vector<fs::path> homebrewCaches(const CleanupScanner::Places& places) {
    // Kept out of the cache table because these folders are cleared by brew's own command;
    // performScan uses them only to work out the size.
    return distinct({places.home / "Library/Caches/Homebrew", places.cacheHome / "Homebrew"});
}

} // namespace

// Builds the rows from the places alone without looking at the disk. Folders of both systems can
// therefore stand in one row, and measureCache leaves out those that do not exist.
std::vector<CleanupScanner::Cache> CleanupScanner::cacheTable(const Places& places) {
    const fs::path& home = places.home;
    const fs::path xcode = home / "Library/Developer/Xcode";
    auto row = [](std::string id, Group group, std::string title, std::string detail,
                  std::vector<fs::path> urls) {
        // Every row passes through distinct here, so measureCache can add up its folders without
        // checking for repeats.
        return Cache{std::move(id), group, std::move(title), std::move(detail),
                     distinct(std::move(urls))};
    };
    // Each row keeps its macOS folder first; the Linux folders of the same tool follow.
    return {
        row("derived", Group::xcode, "Xcode DerivedData",
            "Build products and indexes. Xcode rebuilds them on the next build.",
            {xcode / "DerivedData"}),
        row("devicesupport", Group::xcode, "Device support files",
            "Debug symbols copied from iPhones and Watches. Re-copied when a device is connected.",
            {xcode / "iOS DeviceSupport", xcode / "watchOS DeviceSupport",
             xcode / "tvOS DeviceSupport", xcode / "visionOS DeviceSupport"}),
        row("simcaches", Group::xcode, "Simulator caches",
            "Dyld and runtime caches. Rebuilt when a simulator starts.",
            {home / "Library/Developer/CoreSimulator/Caches"}),
        row("previews", Group::xcode, "SwiftUI preview data",
            "Preview simulators and their builds.", {xcode / "UserData/Previews"}),
        row("npm", Group::packages, "npm cache",
            "Downloaded packages. npm fetches them again when needed.", {home / ".npm/_cacache"}),
        row("pnpm", Group::packages, "pnpm store",
            "Shared package store. Projects re-link on the next install.",
            {home / "Library/pnpm/store", places.dataHome / "pnpm/store", home / ".pnpm-store"}),
        row("yarn", Group::packages, "Yarn cache", "Downloaded packages.",
            {home / "Library/Caches/Yarn", places.cacheHome / "yarn", home / ".yarn/berry/cache"}),
        row("bun", Group::packages, "Bun cache", "Downloaded packages.",
            {home / ".bun/install/cache"}),
        row("pip", Group::packages, "pip cache", "Downloaded Python wheels.",
            {home / "Library/Caches/pip", places.cacheHome / "pip"}),
        row("gradle", Group::packages, "Gradle caches", "Downloaded dependencies and build caches.",
            {home / ".gradle/caches"}),
        row("cocoapods", Group::packages, "CocoaPods cache", "Downloaded pods.",
            {home / "Library/Caches/CocoaPods", places.cacheHome / "CocoaPods"}),
        row("cargo", Group::packages, "Cargo registry cache", "Downloaded crates.",
            {home / ".cargo/registry/cache"}),
        row("go", Group::packages, "Go build cache", "Compiled packages.",
            {home / "Library/Caches/go-build", places.cacheHome / "go-build"}),
    };
}

// Bytes the folder takes on disk, as du counts them, or 0 when du gives no output or no number.
// Callers cannot tell a failure from an empty folder; both fall below their thresholds.
std::uint64_t duSize(const fs::path& path, const ToolLauncher& tools) {
    auto output = Proc::run("/usr/bin/du", {"-sk", path.string()}, 60, tools);
    if (!output) return 0;
    auto words = splitWords(*output);
    if (words.empty()) return 0;
    // du prints the kilobytes first and then the path: "1234 /some/folder" gives 1234 * 1024 =
    // 1263616 bytes.
    return parseUnsigned(words.front()).value_or(0) * 1024;
}

// Reads the first word and ignores the rest, such as a percentage: "1.2GB (45%)" gives 1200000000.
// The units are powers of 1000, unlike du's.
std::uint64_t parseDockerSize(std::string_view text) {
    auto words = splitWords(text);
    const std::string_view word = words.empty() ? std::string_view() : words.front();
    // The first matching suffix wins, so "B" must come last: it also ends "1.2GB", and would leave
    // "1.2G", which is not a plain number. Both spellings of the kilobyte are accepted.
    static constexpr std::pair<std::string_view, double> units[] = {
        {"TB", 1e12}, {"GB", 1e9}, {"MB", 1e6}, {"kB", 1e3}, {"KB", 1e3}, {"B", 1}};
    for (const auto& [suffix, factor] : units) {
        if (!word.ends_with(suffix)) continue;
        const std::string_view number = word.substr(0, word.size() - suffix.size());
        // A number that cannot be read becomes 0 and is turned away just below.
        const double bytes = parseDouble(number).value_or(0) * factor;
        // Only a finite, non-negative figure is a size.
        if (!std::isfinite(bytes) || bytes <= 0) return 0;
        // As a double this limit is 2^64, the first value that no longer fits; converting it or
        // anything larger would be undefined, so the result stops at the maximum.
        if (bytes >= 18446744073709551615.0) return UINT64_MAX;
        return static_cast<std::uint64_t>(bytes);
    }
    // Empty text and words without a known unit end up here.
    return 0;
}

// Absent when none of the row's folders exist or when together they do not exceed the threshold.
std::optional<CleanupItem> CleanupScanner::measureCache(const Cache& row,
                                                        const ToolLauncher& tools) {
    std::vector<std::string> existing;
    // Only folders found now go into the trash list, so the finished item names no path that was
    // missing during the scan.
    for (const auto& url : row.urls)
        if (entryExists(url)) existing.push_back(url.string());
    if (existing.empty()) return std::nullopt;
    std::uint64_t size = 0;
    for (const auto& folder : existing)
        size += duSize(folder, tools);
    // The threshold applies to the row's sum, not to each folder, and a sum equal to it is still
    // left out.
    if (size <= cacheThreshold) return std::nullopt;
    return CleanupItem{
        row.id, row.group,    row.title, row.detail, CleanupItem::Kind::trash(existing),
        size,   std::nullopt, true};
}

std::vector<CleanupItem> CleanupScanner::performScan(const std::vector<std::string>& roots,
                                                     int staleDays,
                                                     const Environment& environment) {
    const Places& places = environment.places;
    const ToolLauncher& tools = *environment.tools;
    const auto table = cacheTable(places);

    // The rows are sized side by side, each by its own du runs.
    std::vector<std::optional<CleanupItem>> measured(table.size());
    // The result list has its full length beforehand and each call writes only the element of its
    // own index. No lock is needed, and the results stay in table order whichever row finishes
    // first.
    forEachConcurrently(environment.pool, table.size(),
                        [&](std::size_t i) { measured[i] = measureCache(table[i], tools); });
    std::vector<CleanupItem> items;
    for (auto& item : measured)
        if (item) items.push_back(std::move(*item));

    // Offered only when the tool is found and the device folder exists. Nothing is measured, so
    // the size is 0 and the sort below places the item behind the sized caches of its group.
    if (auto xcrun = Proc::which("xcrun", tools);
        xcrun && entryExists(places.home / "Library/Developer/CoreSimulator/Devices")) {
        items.push_back(
            {"simdevices", Group::xcode, "Simulators for old Xcode versions",
             "Runs \u201cxcrun simctl delete unavailable\u201d: removes simulators whose "
             "runtime is no longer installed.",
             CleanupItem::Kind::command(*xcrun, {"simctl", "delete", "unavailable"}), 0,
             std::nullopt, false});
    }

    if (auto brew = Proc::which("brew", tools)) {
        // Counts the download folders only. Old installed versions, which the command removes as
        // well, are not in the figure, so it may free more than shown.
        std::uint64_t size = 0;
        for (const auto& folder : homebrewCaches(places))
            if (entryExists(folder)) size += duSize(folder, tools);
        if (size > brewThreshold)
            items.push_back({"brew", Group::tools, "Homebrew downloads and old versions",
                             "Runs \u201cbrew cleanup --prune=all\u201d: keeps what's installed, "
                             "removes old versions and downloads.",
                             CleanupItem::Kind::command(*brew, {"cleanup", "--prune=all", "-s"}),
                             size, std::nullopt, true});
    }

    if (auto docker = Proc::which("docker", tools)) {
        auto output = Proc::run(
            *docker, {"system", "df", "--format", "{{.Type}}\t{{.Reclaimable}}"}, 15, tools);
        // Without output, for instance when the command could not be run, there is simply no
        // Docker item.
        if (output) {
            std::uint64_t total = 0;
            for (auto line : nonEmptyLines(*output)) {
                auto fields = splitOn(line, '\t');
                // Each line is a type and a size parted by a tab, and only the size matters here.
                // Lines with another number of fields are skipped; "Images", a tab and "1.2GB
                // (45%)" adds 1200000000.
                if (fields.size() == 2) total += parseDockerSize(fields[1]);
            }
            if (total > dockerThreshold)
                items.push_back(
                    {"docker", Group::tools, "Docker unused data",
                     "Runs \u201cdocker system prune -f\u201d and \u201cdocker builder prune "
                     "-f\u201d: stopped containers, dangling images, unused networks and build "
                     "cache. Images you use stay.",
                     CleanupItem::Kind::command(*docker, {"system", "prune", "-f"}), total,
                     std::nullopt, false});
        }
    }

    auto projects = findProjectBuildFolders(roots, staleDays, environment, Clock::now());
    // The items are moved, not copied, so projects holds only emptied entries afterwards and must
    // not be read again.
    items.insert(items.end(), std::make_move_iterator(projects.begin()),
                 std::make_move_iterator(projects.end()));

    // Groups come in the order their enum declares them, with the largest item first inside each.
    // Being stable, the sort leaves items of equal size in the order they were added above.
    std::stable_sort(items.begin(), items.end(), [](const CleanupItem& a, const CleanupItem& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.size > b.size;
    });
    return items;
}

} // namespace vellicor
