#pragma once

// The programs a test starts each lead a process group of their own, which the test's
// teardown ends whole: the program and whatever it started in turn. A test process that ends
// on a fatal signal instead (an abort, a crash, the SIGTERM of a time limit) never reaches its
// teardown, so the groups still open are ended from the signal handler before the process
// goes: no app or server of a test outlives it.

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellicor::test {

class ChildGroups {
public:
    // Spawn attributes that make the child the leader of a new group (its pid is the group's).
    struct NewGroup {
        posix_spawnattr_t attributes;
        NewGroup() {
            posix_spawnattr_init(&attributes);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        ~NewGroup() { posix_spawnattr_destroy(&attributes); }
        NewGroup(const NewGroup&) = delete;
        NewGroup& operator=(const NewGroup&) = delete;
    };

    // Counts `group` as open until `end`.
    static void track(pid_t group) {
        installHandlers();
        for (auto& slot : openGroups())
            if (pid_t free = 0; slot.compare_exchange_strong(free, group)) return;
    }

    // Ends every process of `group` and, unless another owner does (QProcess), collects its
    // leader.
    static void end(pid_t group, bool collect = true) {
        if (group <= 0) return;
        ::kill(-group, SIGKILL);
        if (collect) ::waitpid(group, nullptr, 0);
        for (auto& slot : openGroups())
            if (pid_t open = group; slot.compare_exchange_strong(open, 0)) return;
    }

private:
    static std::array<std::atomic<pid_t>, 64>& openGroups() {
        static std::array<std::atomic<pid_t>, 64> open{};
        return open;
    }

    static constexpr int fatal[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
                                    SIGILL,  SIGTERM, SIGINT, SIGHUP};

    static std::array<struct sigaction, 65>& previous() {
        static std::array<struct sigaction, 65> actions{};
        return actions;
    }

    static void endAllAndGoOn(int signal) {
        for (auto& slot : openGroups())
            if (const pid_t group = slot.load(); group > 0) ::kill(-group, SIGKILL);
        // Then the signal does what it did before (a sanitizer's report, the default end).
        ::sigaction(signal, &previous()[static_cast<std::size_t>(signal)], nullptr);
        // A fault comes back by itself as the instruction runs again, with its own details;
        // any other signal is sent again.
        if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL)
            ::raise(signal);
    }

    static void installHandlers() {
        static std::atomic<bool> installed = false;
        if (installed.exchange(true)) return;
        struct sigaction action {};
        action.sa_handler = endAllAndGoOn;
        sigemptyset(&action.sa_mask);
        for (int signal : fatal)
            ::sigaction(signal, &action, &previous()[static_cast<std::size_t>(signal)]);
    }
};

} // namespace vellicor::test
