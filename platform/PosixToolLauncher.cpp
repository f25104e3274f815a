#include "platform/PosixToolLauncher.h"

#include "model/UniqueFd.h"
#include "platform/ChildReaper.h"
#include "platform/SpawnSetup.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellicor {

namespace {

using Clock = std::chrono::steady_clock;

// Called directly: the C library's declarations of these lack C linkage in some versions.
UniqueFd openPidfd(pid_t pid) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

void terminate(pid_t pid, int pidfd) {
    // Through the pidfd the signal can only reach this child, never a process that took its pid.
    if (pidfd < 0 || ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) != 0)
        ::kill(pid, SIGTERM);
}

// Milliseconds until the deadline for poll(), rounded up so that poll never wakes early.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

bool reap(pid_t pid, int options, int* status = nullptr) {
    for (;;) {
        pid_t r = ::waitpid(pid, status, options);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        // ECHILD: somebody else reaped it (or children are reaped automatically).
        return r < 0 && errno == ECHILD;
    }
}

// Waits for the child to exit until the deadline; true once it is reaped.
bool waitForExit(pid_t pid, int pidfd, Clock::time_point deadline) {
    for (;;) {
        if (reap(pid, WNOHANG)) return true;
        int ms = millisecondsUntil(deadline);
        if (ms == 0) return false;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            if (::poll(&p, 1, ms) < 0 && errno != EINTR) return reap(pid, WNOHANG);
        } else {
            ::usleep(static_cast<useconds_t>(std::min(ms, 5) * 1000));
        }
    }
}

} // namespace

PosixToolLauncher::PosixToolLauncher() : stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void PosixToolLauncher::stopRunning() const {
    stopped_ = true;
    // Never read: the descriptor stays readable, waking every run that waits and will wait.
    const std::uint64_t one = 1;
    if (stop_) {
        [[maybe_unused]] ssize_t written = ::write(stop_.get(), &one, sizeof one);
    }
}

bool PosixToolLauncher::isExecutable(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> PosixToolLauncher::run(const std::string& path,
                                                  const std::vector<std::string>& arguments,
                                                  const std::vector<std::string>& environment,
                                                  std::chrono::nanoseconds timeout) const {
    auto ended = runToExit(path, arguments, environment, timeout);
    if (!ended) return std::nullopt;
    return std::move(ended->output);
}

std::optional<ToolExit> PosixToolLauncher::runToExit(const std::string& path,
                                                     const std::vector<std::string>& arguments,
                                                     const std::vector<std::string>& environment,
                                                     std::chrono::nanoseconds timeout) const {
    if (stopped_) return std::nullopt;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]); // the child's standard output

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    // Descriptors are opened close-on-exec throughout the app, but a library may not be so
    // careful, and the sampler keeps thousands open: close everything else in the child.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(),
                           envp.data());
    writeEnd.reset();
    if (rc != 0) return std::nullopt;
    const Clock::time_point deadline = Clock::now() + timeout;
    const UniqueFd pidfd = openPidfd(pid); // none on kernels without it: then waitpid is polled
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);

    // Drain the pipe while waiting, so a child with much output never blocks on writing.
    std::string output;
    bool ended = false;
    bool exited = false;
    int status = 0;
    char buf[65536];
    while (!(ended && exited)) {
        int ms = millisecondsUntil(deadline);
        if (ms == 0) break;
        pollfd fds[3];
        nfds_t n = 0;
        if (!ended) fds[n++] = {readEnd.get(), POLLIN, 0};
        if (!exited && pidfd) fds[n++] = {pidfd.get(), POLLIN, 0};
        if (stop_) fds[n++] = {stop_.get(), POLLIN, 0};
        if (!exited && !pidfd) ms = std::min(ms, 5);
        if (::poll(fds, n, ms) < 0 && errno != EINTR) break;
        if (stopped_) break;
        if (!ended) {
            for (;;) {
                ssize_t got = ::read(readEnd.get(), buf, sizeof buf);
                if (got > 0) {
                    output.append(buf, static_cast<size_t>(got));
                    continue;
                }
                if (got == 0)
                    ended = true;
                else if (errno == EINTR)
                    continue;
                else if (errno != EAGAIN)
                    ended = true;
                break;
            }
        }
        if (!exited) exited = reap(pid, WNOHANG, &status);
    }
    readEnd.reset();

    if (ended && exited) {
        int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : 0;
        return ToolExit{std::move(output), code};
    }
    if (!exited) {
        // Timed out (or stopped): ask it to end, give it a moment, and make sure it is reaped
        // either way so that no zombie is left behind. An exited child is never signalled: its pid
        // may already belong to another process.
        terminate(pid, pidfd.get());
        if (!waitForExit(pid, pidfd.get(), Clock::now() + std::chrono::milliseconds(250)))
            ChildReaper::forProcess().reap(pid);
    }
    return std::nullopt;
}

} // namespace vellicor
