#include "platform/LinuxBundleInstaller.h"

#include "model/UniqueFd.h"
#include "platform/BlockStorage.h"
#include "platform/FileSystem.h"
#include "platform/SpawnSetup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace vellicor {

namespace fs = std::filesystem;

namespace {

bool inside(const std::string& path, const fs::path& folder) {
    std::string prefix = folder.string();
    if (!prefix.ends_with('/')) prefix += '/';
    return path.starts_with(prefix);
}

} // namespace

LinuxBundleInstaller::~LinuxBundleInstaller() {
    // A started copy that is still running is left to run; one that ended is reaped.
    startedProgramEnded();
}

bool LinuxBundleInstaller::exists(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void LinuxBundleInstaller::quitProgramsIn(const fs::path& folder, std::chrono::milliseconds wait) {
    const pid_t self = ::getpid();
    UniqueFd proc(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<UniqueFd> signalled;
    for (std::int32_t pid : listProcessIDs(proc.get())) {
        if (pid <= 0 || pid == self) continue;
        struct stat st {};
        const std::string base = "/proc/" + std::to_string(pid);
        if (::stat(base.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
        // The descriptor holds on to this very process: should it end and its pid be reused
        // after the program was read, the signal fails instead of reaching the newcomer.
        UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        if (!pidfd) continue;
        const auto program = readLink(base + "/exe");
        if (program && inside(*program, folder) &&
            ::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGTERM, nullptr, 0) == 0)
            signalled.push_back(std::move(pidfd));
    }
    proc.reset();

    // A process descriptor becomes readable when its process ends.
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!signalled.empty()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        std::vector<pollfd> fds;
        for (const auto& fd : signalled)
            fds.push_back({fd.get(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        // Those that ended are closed as they leave the list.
        std::vector<UniqueFd> running;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                running.push_back(std::move(signalled[i]));
        signalled = std::move(running);
    }
}

std::optional<std::string> LinuxBundleInstaller::moveToTrash(const fs::path& path) {
    // The old copy is the entry of the applications folder, not what a link there points to.
    if (trash_.moveToTrash(path.parent_path(), path)) return std::nullopt;
    return path.string() + " could not be moved to the Trash.";
}

std::optional<std::string> LinuxBundleInstaller::copyFolder(const fs::path& from,
                                                            const fs::path& to) {
    // Copied under a hidden name beside the destination and renamed into place when whole,
    // so a copy cut short never looks like an installed app.
    if (!createFolders(to.parent_path()))
        return "Cannot create the folder " + to.parent_path().string() + ".";
    fs::path staged =
        to.parent_path() / ("." + to.filename().string() + ".tmp-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(staged, ec);
    fs::copy(from, staged, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec && ::rename(staged.c_str(), to.c_str()) != 0) ec.assign(errno, std::generic_category());
    if (ec) {
        std::error_code ignored;
        fs::remove_all(staged, ignored);
        return ec.message();
    }
    return std::nullopt;
}

std::optional<std::string> LinuxBundleInstaller::start(const fs::path& program) {
    startedProgramEnded(); // reaps an earlier one
    SpawnSetup setup(/*newSession=*/true);
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv, environ);
    if (rc != 0) return std::string(std::strerror(rc));
    started_ = pid;
    ended_ = false;
    return std::nullopt;
}

bool LinuxBundleInstaller::startedProgramEnded() {
    if (started_ <= 0 || ended_) return true;
    const pid_t r = ::waitpid(started_, nullptr, WNOHANG);
    if (r == started_ || (r < 0 && errno == ECHILD)) ended_ = true;
    return ended_;
}

std::optional<std::string> LinuxBundleInstaller::mountPointOf(const fs::path& path) {
    const auto text = readFile("/proc/self/mountinfo", 4 * 1024 * 1024);
    if (!text) return std::nullopt;
    std::optional<std::string> best;
    for (const auto& mount : parseMountinfo(*text)) {
        const bool holds = mount.mountPoint == "/" || path.string() == mount.mountPoint ||
                           inside(path.string(), mount.mountPoint);
        if (holds && (!best || mount.mountPoint.size() > best->size())) best = mount.mountPoint;
    }
    return best;
}

} // namespace vellicor
