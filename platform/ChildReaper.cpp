#include "platform/ChildReaper.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellicor {

namespace {

// How often children without a process descriptor are looked at.
constexpr int pollingMilliseconds = 100;

// True once `pid` is reaped, here or by somebody else (ECHILD).
bool reaped(pid_t pid) {
    for (;;) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        return r < 0 && errno == ECHILD;
    }
}

} // namespace

ChildReaper::ChildReaper() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ChildReaper::~ChildReaper() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (wake_) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(wake_.get(), &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
}

ChildReaper& ChildReaper::forProcess() {
    static ChildReaper* reaper = new ChildReaper;
    return *reaper;
}

void ChildReaper::reap(pid_t pid) noexcept {
    try {
        // Called directly: the C library's declaration lacks C linkage in some versions.
        UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        added_.push_back({pid, std::move(pidfd)});
        if (running_) {
            const std::uint64_t one = 1;
            [[maybe_unused]] ssize_t written = ::write(wake_.get(), &one, sizeof one);
            return;
        }
        // The last thread has seen nothing left and is ending, or has ended.
        if (thread_.joinable()) thread_.join();
        thread_ = std::thread([this] { run(); });
        running_ = true;
    } catch (...) {
        // Without a thread the child stays a zombie once it exits, until another child is
        // handed over and a thread starts, or the program ends.
    }
}

void ChildReaper::run() {
    ::pthread_setname_np(::pthread_self(), "vellicor-reap");
    std::vector<Child> waiting;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            for (auto& child : added_)
                waiting.push_back(std::move(child));
            added_.clear();
            if (stopping_) return;
        }
        std::erase_if(waiting, [](const Child& child) { return reaped(child.pid); });
        if (waiting.empty()) {
            std::lock_guard lock(mutex_);
            if (added_.empty()) {
                running_ = false;
                return;
            }
            continue;
        }
        bool polling = !wake_; // nothing could wake the thread
        std::vector<pollfd> fds{{wake_.get(), POLLIN, 0}};
        for (const auto& child : waiting) {
            if (child.pidfd)
                fds.push_back({child.pidfd.get(), POLLIN, 0});
            else
                polling = true;
        }
        // A process descriptor becomes readable when its process exits.
        ::poll(fds.data(), fds.size(), polling ? pollingMilliseconds : -1);
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t drained = ::read(wake_.get(), &count, sizeof count);
    }
}

} // namespace vellicor
