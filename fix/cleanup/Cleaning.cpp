#include "fix/cleanup/CleanupScanner.h"
#include "model/Formatters.h"
#include "platform/Trash.h"
#include "sampling/Proc.h"

#include <system_error>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// True when `path` lies strictly inside `folder` (both written without a trailing "/").
bool strictlyInside(const fs::path& path, const fs::path& folder) {
    const std::string text = path.string();
    const std::string base = folder.string();
    return text.size() > base.size() + 1 && text.starts_with(base) && text[base.size()] == '/';
}

fs::path withoutTrailingSlash(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

bool CleanupScanner::safeToTrash(const fs::path& folder, const fs::path& home, const Trash& trash) {
    const fs::path writtenHome = withoutTrailingSlash(home);
    // Where the path says it is, with "." and ".." worked out...
    if (!strictlyInside(withoutTrailingSlash(folder), writtenHome)) return false;
    // ...it is no link itself...
    std::error_code ec;
    const auto status = fs::symlink_status(folder, ec);
    if (ec || status.type() == fs::file_type::not_found || fs::is_symlink(status)) return false;
    // ...and where it really is, through any link on the way, is inside the real home folder
    // too: a link higher up must not send a folder from elsewhere to the Trash.
    const fs::path real = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path realHome = fs::canonical(writtenHome, ec);
    if (ec || !strictlyInside(real, realHome)) return false;
    // A volume mounted inside the home folder is not a folder to throw away.
    return !trash.isMountPoint(folder);
}

CleanupScanner::CleanOutcome CleanupScanner::performClean(const std::vector<CleanupItem>& items,
                                                          const fs::path& home,
                                                          const ToolLauncher& tools, Trash& trash) {
    CleanOutcome outcome;
    for (const auto& item : items) {
        if (item.kind.type == CleanupItem::Kind::Type::command) {
            auto ended = Proc::runToExit(item.kind.executable, item.kind.arguments, 300, tools);
            if (ended && item.id == "docker")
                Proc::runToExit(item.kind.executable, {"builder", "prune", "-f"}, 300, tools);
            // A command that says it failed has not cleaned anything we can vouch for.
            if (ended && ended->status == 0) {
                ++outcome.ran;
                outcome.done.insert(item.id);
            } else {
                outcome.failed.push_back(item.title);
            }
            continue;
        }
        bool all = !item.kind.folders.empty();
        for (const auto& folder : item.kind.folders) {
            // Every folder is tried, even after one failed. The trash walks from the home
            // folder to it again as it moves it, so what was checked here is what moves.
            if (!safeToTrash(folder, home, trash) || !trash.moveToTrash(home, folder)) all = false;
        }
        if (all) {
            outcome.moved += item.size;
            outcome.done.insert(item.id);
        } else {
            outcome.failed.push_back(item.title);
        }
    }
    return outcome;
}

std::string CleanupScanner::cleanMessage(const CleanOutcome& outcome) {
    std::vector<std::string> sentences;
    if (outcome.moved > 0)
        sentences.push_back("Moved " + formatBytes(static_cast<double>(outcome.moved)) +
                            " to the Trash. Empty the Trash to get the space back.");
    if (outcome.ran > 0)
        sentences.push_back("Ran " + std::to_string(outcome.ran) + " cleanup command" +
                            (outcome.ran == 1 ? "" : "s") + ".");
    if (!outcome.failed.empty()) {
        std::string titles;
        for (const auto& title : outcome.failed)
            titles += (titles.empty() ? "" : ", ") + title;
        sentences.push_back("Couldn't clean: " + titles + ".");
    }
    if (sentences.empty()) return "Nothing to clean.";
    std::string message;
    for (const auto& sentence : sentences)
        message += (message.empty() ? "" : " ") + sentence;
    return message;
}

} // namespace vellicor
