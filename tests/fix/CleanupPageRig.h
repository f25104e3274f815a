#pragma once

// A Dev Cleanup page over a scanner of its own: settings in memory, a home folder of its own, a
// trash that keeps nothing, and a tool runner that can hold a scan in flight for as long as a
// test or picture needs it to be running.

#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeTrash.h"
#include "fix/CleanupFixture.h"
#include "fix/cleanup/CleanupScanner.h"
#include "fix/cleanup/CleanupView.h"
#include "platform/FileRevealer.h"
#include "sampling/WorkPool.h"

#include <condition_variable>
#include <mutex>

namespace vellicor::test {

// Finds no tool; while closed, the first look for one waits until the gate opens.
class GateLauncher final : public ToolLauncher {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool isExecutable(const std::string&) const override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
        return false;
    }
    std::optional<std::string> run(const std::string&, const std::vector<std::string>&,
                                   const std::vector<std::string>&,
                                   std::chrono::nanoseconds) const override {
        return std::nullopt;
    }
    std::optional<ToolExit> runToExit(const std::string&, const std::vector<std::string>&,
                                      const std::vector<std::string>&,
                                      std::chrono::nanoseconds) const override {
        return std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool open_ = false;
};

class RecordingRevealer final : public FileRevealer {
public:
    std::vector<std::filesystem::path> revealed;
    void reveal(const std::filesystem::path& path) override { revealed.push_back(path); }
};

struct CleanupPageRig {
    WorkPool work{3};
    TempHome home;
    FakeSettingsStore settings;
    GateLauncher tools;
    FakeTrash trash;
    RecordingRevealer revealer;
    std::vector<CleanupView::Confirmation> asked;
    bool answer = true;
    std::optional<QStringList> chosen;
    CleanupScanner scanner{settings, work, {home.places(), &tools, &trash, {}}};

    ~CleanupPageRig() { tools.open(); } // lets a held scan end before the scanner goes

    CleanupView::Desktop desktop() {
        CleanupView::Desktop d;
        d.revealer = &revealer;
        d.confirm = [this](QWidget*, const CleanupView::Confirmation& c) {
            asked.push_back(c);
            return answer;
        };
        d.chooseFolders = [this](QWidget*) { return chosen; };
        return d;
    }
    CleanupView* page() { return new CleanupView(scanner, desktop()); }

    // A scan that stays in flight until the gate opens.
    void holdScan() { scanner.scan(); }
};

inline CleanupItem sampleItem(std::string id, CleanupItem::Group group, std::string title,
                              std::string detail, std::uint64_t size, bool selected,
                              std::optional<int> ageDays = std::nullopt,
                              std::optional<CleanupItem::Kind> kind = std::nullopt) {
    return {id,
            group,
            std::move(title),
            std::move(detail),
            kind.value_or(CleanupItem::Kind::trash({"/home/u/" + id})),
            size,
            ageDays,
            selected};
}

// What a scan of a developer's machine finds: caches, the tool commands and old projects.
inline std::vector<CleanupItem> sampleItems() {
    using G = CleanupItem::Group;
    constexpr std::uint64_t MB = 1024 * 1024;
    return {
        sampleItem("npm", G::packages, "npm cache",
                   "Downloaded packages. npm fetches them again when needed.", 1843 * MB, true),
        sampleItem("pip", G::packages, "pip cache", "Downloaded Python wheels.", 612 * MB, true),
        sampleItem("go", G::packages, "Go build cache", "Compiled packages.", 96 * MB, false),
        sampleItem("brew", G::tools, "Homebrew downloads and old versions",
                   "Runs \u201cbrew cleanup --prune=all\u201d: keeps what's installed, removes old "
                   "versions and downloads.",
                   420 * MB, true, std::nullopt,
                   CleanupItem::Kind::command("/home/linuxbrew/.linuxbrew/bin/brew", {"cleanup"})),
        sampleItem(
            "docker", G::tools, "Docker unused data",
            "Runs \u201cdocker system prune -f\u201d and \u201cdocker builder prune -f\u201d: "
            "stopped containers, dangling images, unused networks and build cache. Images "
            "you use stay.",
            2400 * MB, false, std::nullopt,
            CleanupItem::Kind::command("/usr/bin/docker", {"system", "prune", "-f"})),
        sampleItem("/home/u/Projects/shop & cart/node_modules", G::projects, "shop & cart",
                   "node_modules \u00b7 ~/Projects/shop & cart", 734 * MB, true, 45),
        sampleItem("/home/u/Code/engine/target", G::projects, "engine",
                   "Rust build \u00b7 ~/Code/engine", 3120 * MB, false, 10),
        sampleItem("/home/u/Projects/site/.next", G::projects, "site",
                   ".next build \u00b7 ~/Projects/site", 88 * MB, false, 1),
    };
}

} // namespace vellicor::test
