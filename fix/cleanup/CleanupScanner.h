#pragma once

// The shared state of Dev Cleanup: the items the last scan found, whether a scan, a clean or
// an emptying of the Trash runs, when the last scan ended, the last message for the user, and
// the two settings (extra project folders, and the age from which a project counts as old).
// The overview page and the Dev Cleanup page read it and call its operations.
//
// Observable state lives on the main thread; each property has a change signal, emitted only
// when the value really changes. Scans, cleans and the emptying of the Trash copy what they
// need on the main thread, work on the app's work pool, and publish back on the main
// thread into the scanner that started them.

#include "fix/cleanup/CleanupItem.h"
#include "sampling/TaskGroup.h"

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

class SettingsStore;
class ToolLauncher;
class Trash;
class WorkPool;

class CleanupScanner : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::system_clock;

    // The user's folders the scan looks in.
    struct Places {
        std::filesystem::path home;      // without a trailing "/"
        std::filesystem::path cacheHome; // $XDG_CACHE_HOME when absolute, else ~/.cache
        std::filesystem::path dataHome;  // $XDG_DATA_HOME when absolute, else ~/.local/share
        // This user's, from the environment.
        static Places current();
        // `home` with the XDG folders at their defaults below it.
        static Places under(const std::filesystem::path& home);
    };

    // What the scanner works with. The app's own are this user's folders, this machine's tool
    // runner and trash, and the Monitor's extra sample; tests hand in their own.
    struct Environment {
        Places places;
        const ToolLauncher* tools = nullptr; // du, xcrun, brew, docker
        Trash* trash = nullptr;
        std::function<void()> tick; // asks for a fresh sample after a clean
        WorkPool* pool = nullptr;   // where a scan's walks are shared out; none: one at a time
    };

    // One row of the cache table: a cache of one tool, in one or more folders.
    struct Cache {
        std::string id;
        CleanupItem::Group group;
        std::string title;
        std::string detail;
        std::vector<std::filesystem::path> urls;
    };

    // A build folder the walk recognised, with its project (its parent) and its label.
    struct FoundFolder {
        std::filesystem::path folder;
        std::filesystem::path project;
        std::string label;
        friend bool operator==(const FoundFolder&, const FoundFolder&) = default;
    };

    // What one clean did, gathered in the background.
    struct CleanOutcome {
        std::set<std::string> done;      // ids of the items cleaned completely
        std::uint64_t moved = 0;         // bytes of the trash items cleaned completely
        int ran = 0;                     // command items whose command succeeded
        std::vector<std::string> failed; // titles, in list order
    };

    // Thresholds: an item is kept only when its size is above them.
    static constexpr std::uint64_t cacheThreshold = 20ull * 1024 * 1024;
    static constexpr std::uint64_t brewThreshold = 20ull * 1024 * 1024;
    static constexpr std::uint64_t dockerThreshold = 50ull * 1024 * 1024;
    static constexpr std::uint64_t projectThreshold = 30ull * 1024 * 1024;

    // Registers the default of "cleanupStaleDays" and reads both settings. Starts no scan.
    // Scans, cleans and emptying the Trash run on `pool`, and the walks of a scan are shared
    // out on it.
    CleanupScanner(SettingsStore& settings, WorkPool& pool, Environment environment);
    // Drops work not started and waits for work in flight; its results are dropped.
    ~CleanupScanner() override;

    // ---- observed state ----
    const std::vector<CleanupItem>& items() const { return items_; }
    bool scanning() const { return scanning_; }
    bool cleaning() const { return cleaning_; }
    bool emptyingTrash() const { return emptyingTrash_; }
    const std::optional<Clock::time_point>& scannedAt() const { return scannedAt_; }
    const std::optional<std::string>& lastResult() const { return lastResult_; }
    const std::vector<std::string>& projectRoots() const { return projectRoots_; }
    int staleDays() const { return staleDays_; }

    // Stores the list and writes "cleanupRoots" at once (also when unchanged). No scan.
    void setProjectRoots(std::vector<std::string> roots);
    // Stores the value, writes "cleanupStaleDays" at once and re-applies the stale selection
    // (also when unchanged). No scan.
    void setStaleDays(int days);

    // ---- operations ----

    // Starts a scan unless one runs.
    void scan();
    // Cleans the selected items unless a clean runs or nothing is selected.
    void clean();
    // Empties the user's trash folders in the background, unless that runs already (then
    // nothing happens and `done` is never called). `done` gets the error message, or none on
    // success, on the main thread, and only while `receiver` still exists (when one is
    // given). On success
    // `lastResult` becomes "Trash emptied." first.
    void emptyTrash(QObject* receiver, std::function<void(std::optional<std::string>)> done);

    // Flips `selected` of the first item with that id; nothing when none has it.
    void toggle(std::string_view id);
    // Sets `selected` of every item of the group.
    void setSelected(bool selected, CleanupItem::Group group);
    // Bytes of the selected items.
    std::uint64_t selectedSize() const;
    // Selects exactly the project items whose age is at least `staleDays`.
    void applyStaleSelection();

    // ---- the work, free of the scanner's state ----

    // The cache table, in order, with the Linux folders beside each row's macOS folder.
    static std::vector<Cache> cacheTable(const Places& places);

    // The whole scan: caches, tool commands and project build folders, sorted by group and
    // then size, largest first.
    static std::vector<CleanupItem> performScan(const std::vector<std::string>& roots,
                                                int staleDays, const Environment& environment);

    // Sizes one row's folders that exist; an item when together they are above the threshold.
    static std::optional<CleanupItem> measureCache(const Cache& row, const ToolLauncher& tools);

    // The folders walked for projects: the default folders in the home folder that exist, then
    // the user's roots; repeats by real path dropped, the first kept.
    static std::vector<std::filesystem::path>
    projectRootFolders(const std::vector<std::string>& roots, const std::filesystem::path& home);
    // The build folders under the roots, in walk order, each real folder once.
    static std::vector<FoundFolder> walkProjects(const std::vector<std::filesystem::path>& roots);
    // The project items of the roots, sized and aged at `now`.
    static std::vector<CleanupItem> findProjectBuildFolders(const std::vector<std::string>& roots,
                                                            int staleDays,
                                                            const Environment& environment,
                                                            Clock::time_point now);
    // One project item, when its build folder is above the threshold.
    static std::optional<CleanupItem> makeProjectItem(const FoundFolder& found, int staleDays,
                                                      const std::filesystem::path& home,
                                                      const ToolLauncher& tools,
                                                      Clock::time_point now);
    // The newest modification among the project folder, its entries (build folders and the
    // like left out) and ".git/index"; none when no date could be read.
    static std::optional<Clock::time_point> lastActivity(const std::filesystem::path& project);

    // Cleans the items one after another: commands run, folders go to the Trash.
    static CleanOutcome performClean(const std::vector<CleanupItem>& items,
                                     const std::filesystem::path& home, const ToolLauncher& tools,
                                     Trash& trash);
    // Whether a folder may go to the Trash: it is not a link, not a mount point, and both its
    // written and its real location (links resolved) lie inside the home folder.
    static bool safeToTrash(const std::filesystem::path& folder, const std::filesystem::path& home,
                            const Trash& trash);
    // The sentence about a clean shown to the user.
    static std::string cleanMessage(const CleanOutcome& outcome);

    // Publishing (main thread).
    void finishScan(std::vector<CleanupItem> items);
    void finishClean(const CleanOutcome& outcome);

signals:
    void itemsChanged();
    void scanningChanged();
    void cleaningChanged();
    void emptyingTrashChanged();
    void scannedAtChanged();
    void lastResultChanged();
    void projectRootsChanged();
    void staleDaysChanged();

private:
    void setItems(std::vector<CleanupItem> items);
    void setScanning(bool on);
    void setCleaning(bool on);
    void setLastResult(std::optional<std::string> text);

    SettingsStore& settings_;
    Environment environment_;
    // Scans, cleans and emptying the Trash: they may run side by side, each at most once.
    TaskGroup work_;

    std::vector<CleanupItem> items_;
    bool scanning_ = false;
    bool cleaning_ = false;
    bool emptyingTrash_ = false;
    std::optional<Clock::time_point> scannedAt_;
    std::optional<std::string> lastResult_;
    std::vector<std::string> projectRoots_;
    int staleDays_ = 30;
};

// Bytes that `du -sk` reports for the path; 0 when it fails or prints nothing usable.
std::uint64_t duSize(const std::filesystem::path& path, const ToolLauncher& tools);

// Bytes of a size as Docker prints it ("1.2GB (45%)"): the first word's number times its
// decimal unit; 0 for an unknown unit or a number that does not read.
std::uint64_t parseDockerSize(std::string_view text);

} // namespace vellicor
