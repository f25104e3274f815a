#include "platform/ChildReaper.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
using namespace std::chrono_literals;

namespace {

// A child that exits once the write end of the pipe `gate` is closed, or at once without one.
pid_t startChild(const int* gate = nullptr) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (gate) {
            ::close(gate[1]); // or the child holds its own gate open
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
        }
        ::_exit(0);
    }
    return pid;
}

// Whether `pid` is no child of this process any more, not even a zombie. Looks without
// reaping it.
bool reaped(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
           errno == ECHILD;
}

bool reaperThreadRuns() {
    for (const auto& task : listFolder("/proc/self/task"))
        if (readFile("/proc/self/task/" + task + "/comm") == "vellicor-reap\n") return true;
    return false;
}

// Waits (without a time limit that decides the test) until `done` holds.
template <typename Condition> bool eventually(Condition done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

} // namespace

TEST(ChildReaper, ReapsEachChildAsItEndsAndThenStopsItsThread) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ChildReaper reaper;
    const pid_t lasting = startChild(pipe);
    const pid_t quick[] = {startChild(), startChild()};
    ::close(pipe[0]);
    for (pid_t pid : {lasting, quick[0], quick[1]}) {
        ASSERT_GT(pid, 0);
        reaper.reap(pid);
    }
    // A child that runs on holds up none of the others.
    EXPECT_TRUE(eventually([&] { return reaped(quick[0]) && reaped(quick[1]); }));
    EXPECT_FALSE(reaped(lasting));
    EXPECT_TRUE(reaperThreadRuns());

    ::close(pipe[1]);
    EXPECT_TRUE(eventually([&] { return reaped(lasting); }));
    EXPECT_TRUE(eventually([] { return !reaperThreadRuns(); })) << "no thread left idle";

    // And a thread starts again for the next child.
    const pid_t later = startChild();
    reaper.reap(later);
    EXPECT_TRUE(eventually([&] { return reaped(later); }));
}

TEST(ChildReaper, EndingTheReaperWaitsForNoChild) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t lasting = startChild(pipe);
    ::close(pipe[0]);
    ASSERT_GT(lasting, 0);
    {
        ChildReaper reaper;
        reaper.reap(lasting);
    }
    EXPECT_FALSE(reaped(lasting));
    ::close(pipe[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(lasting, &status, 0), lasting);
}
