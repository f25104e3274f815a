/*
 * Keeps the list of cleanup items and runs scanning, cleaning and emptying the Trash as background
 * jobs. Each job takes copies of its inputs when it is started and posts its result to this
 * object's thread with a queued call, so the list and the flags are left to that thread. A flag
 * for each kind of job turns away a second one while the first runs. The small setters at the end
 * store first and signal only on a real change, so listeners read the new state.
 */
#include "fix/cleanup/CleanupScanner.h"

#include "platform/SettingsStore.h"
#include "platform/Trash.h"

#include <QPointer>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// An absolute folder named by an XDG variable, else the fallback.
fs::path xdgFolder(const char* variable, const fs::path& fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return fallback;
}

fs::path withoutTrailingSlash(fs::path path) {
    std::string text = path.lexically_normal().string();
    // Normalising keeps one trailing slash, so "/home/u//" becomes "/home/u/" and then "/home/u".
    // The length test keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

CleanupScanner::Places CleanupScanner::Places::under(const fs::path& home) {
    const fs::path clean = withoutTrailingSlash(home);
    return {clean, clean / ".cache", clean / ".local/share"};
}

CleanupScanner::Places CleanupScanner::Places::current() {
    const char* home = std::getenv("HOME");
    // A missing or relative HOME falls back to "/". The folders derived from it then serve as
    // fallbacks for the two XDG variables.
    Places places = under(home && home[0] == '/' ? home : "/");
    places.cacheHome = withoutTrailingSlash(xdgFolder("XDG_CACHE_HOME", places.cacheHome));
    places.dataHome = withoutTrailingSlash(xdgFolder("XDG_DATA_HOME", places.dataHome));
    return places;
}

CleanupScanner::CleanupScanner(SettingsStore& settings, WorkPool& pool, Environment environment)
    : settings_(settings), environment_(std::move(environment)), work_(pool) {
    environment_.pool = &pool;
    // The default must be registered before the read below, so that a first start gets 30 days.
    settings_.registerDefaults({{"cleanupStaleDays", std::int64_t{30}}});
    // The store holds 64-bit numbers; clamping first keeps an oversized value from wrapping in the
    // cast to int.
    staleDays_ = static_cast<int>(
        std::clamp<std::int64_t>(settings_.readInt("cleanupStaleDays"), INT_MIN, INT_MAX));
    projectRoots_ = settings_.readStringList("cleanupRoots").value_or(std::vector<std::string>{});
}

CleanupScanner::~CleanupScanner() {
    // The jobs capture this, so the work is finished here, before any member is destroyed.
    work_.finish();
}

// ---- settings ----

void CleanupScanner::setProjectRoots(std::vector<std::string> roots) {
    // Compared before the move, which replaces the old list.
    const bool changed = roots != projectRoots_;
    projectRoots_ = std::move(roots);
    settings_.writeStringList("cleanupRoots", projectRoots_);
    if (changed) emit projectRootsChanged();
}

void CleanupScanner::setStaleDays(int days) {
    const bool changed = days != staleDays_;
    staleDays_ = days;
    settings_.writeInt("cleanupStaleDays", days);
    if (changed) emit staleDaysChanged();
    // Runs even when the number is unchanged, so setting the same threshold again also resets
    // hand-made ticks on projects.
    applyStaleSelection();
}

// ---- selection ----

void CleanupScanner::toggle(std::string_view id) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const CleanupItem& item) { return item.id == id; });
    // An unknown id is ignored, as when a row outlives its item.
    if (it == items_.end()) return;
    it->selected = !it->selected;
    emit itemsChanged();
}

// Signals once for the whole group, not once per item.
void CleanupScanner::setSelected(bool selected, CleanupItem::Group group) {
    bool changed = false;
    for (auto& item : items_) {
        if (item.group != group || item.selected == selected) continue;
        item.selected = selected;
        changed = true;
    }
    if (changed) emit itemsChanged();
}

std::uint64_t CleanupScanner::selectedSize() const {
    std::uint64_t total = 0;
    for (const auto& item : items_)
        if (item.selected) total += item.size;
    return total;
}

void CleanupScanner::applyStaleSelection() {
    bool changed = false;
    for (auto& item : items_) {
        if (item.group != CleanupItem::Group::projects) continue;
        // An unknown age counts as 0 days: with a threshold of 30 it is unticked, while 30 or more
        // is ticked.
        const bool stale = item.ageDays.value_or(0) >= staleDays_;
        if (item.selected == stale) continue;
        item.selected = stale;
        changed = true;
    }
    if (changed) emit itemsChanged();
}

// ---- scan, clean, Trash ----

void CleanupScanner::scan() {
    if (scanning_) return;
    setScanning(true);
    setLastResult(std::nullopt);
    // Later changes to the settings count from the next scan on.
    auto work = [this, roots = projectRoots_, stale = staleDays_, env = environment_] {
        auto found = performScan(roots, stale, env);
        QMetaObject::invokeMethod(
            this, [this, found = std::move(found)]() mutable { finishScan(std::move(found)); },
            Qt::QueuedConnection);
    };
    work_.start(std::move(work));
}

void CleanupScanner::finishScan(std::vector<CleanupItem> items) {
    // The items go in before the flag drops, so a listener told that scanning ended already finds
    // the new list.
    setItems(std::move(items));
    setScanning(false);
    scannedAt_ = Clock::now();
    emit scannedAtChanged();
}

void CleanupScanner::clean() {
    // The ticked items are copied, so ticks changed during the run do not alter what is cleaned.
    std::vector<CleanupItem> chosen;
    for (const auto& item : items_)
        if (item.selected) chosen.push_back(item);
    if (chosen.empty() || cleaning_) return;
    setCleaning(true);
    auto work = [this, chosen = std::move(chosen), home = environment_.places.home,
                 tools = environment_.tools, trash = environment_.trash] {
        auto outcome = performClean(chosen, home, *tools, *trash);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { finishClean(outcome); },
            Qt::QueuedConnection);
    };
    work_.start(std::move(work));
}

void CleanupScanner::finishClean(const CleanOutcome& outcome) {
    // Works on the present list, not the copy given to the job, and removes by id. If "a"
    // succeeded and "b" failed, "a" goes and "b" stays for another try.
    std::vector<CleanupItem> left = items_;
    std::erase_if(left, [&](const CleanupItem& item) { return outcome.done.contains(item.id); });
    setItems(std::move(left));
    setCleaning(false);
    setLastResult(cleanMessage(outcome));
    if (environment_.tick) environment_.tick();
}

void CleanupScanner::emptyTrash(QObject* receiver,
                                std::function<void(std::optional<std::string>)> done) {
    if (emptyingTrash_) return;
    emptyingTrash_ = true;
    emit emptyingTrashChanged();
    QPointer<QObject> target = receiver;
    // A QPointer is null both when no receiver was given and when it has since been destroyed.
    // This flag tells them apart: done is skipped only in the second case.
    const bool bound = receiver != nullptr;
    // A large Trash takes a while to delete: never on the window's thread.
    work_.start([this, trash = environment_.trash, target, bound, done = std::move(done)] {
        std::optional<std::string> error = trash->empty();
        QMetaObject::invokeMethod(
            this,
            [this, target, bound, done, error] {
                // Cleared before done is called, so the callback may start another emptying.
                emptyingTrash_ = false;
                emit emptyingTrashChanged();
                if (!error) setLastResult("Trash emptied.");
                if ((target || !bound) && done) done(error);
            },
            Qt::QueuedConnection);
    });
}

// ---- setters ----

void CleanupScanner::setItems(std::vector<CleanupItem> items) {
    // The comparison covers every field, ticks and ages included, so a changed tick alone still
    // signals.
    if (items == items_) return;
    items_ = std::move(items);
    emit itemsChanged();
}

void CleanupScanner::setScanning(bool on) {
    if (on == scanning_) return;
    scanning_ = on;
    emit scanningChanged();
}

void CleanupScanner::setCleaning(bool on) {
    if (on == cleaning_) return;
    cleaning_ = on;
    emit cleaningChanged();
}

void CleanupScanner::setLastResult(std::optional<std::string> text) {
    if (text == lastResult_) return;
    lastResult_ = std::move(text);
    emit lastResultChanged();
}

} // namespace vellicor
