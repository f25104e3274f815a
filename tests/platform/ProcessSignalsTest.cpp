/*
 * Sends real signals to a forked child to check that a process is signalled only when both its id
 * and its start time match. The system can give an ended process's id to a new one, so the start
 * time, read through LinuxProcessSource, tells the two apart. Ids that mean more than one process,
 * and the test's own id, must be refused.
 */
#include "platform/ProcessSignals.h"

#include "platform/LinuxProcessSource.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;

namespace {

// The child never leaves the loop, so it cannot return into the test code it was forked from; only
// a signal ends it.
pid_t startChild() {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::pause();
    }
    return pid;
}

// With WNOHANG, waitpid returns 0 while the child still runs. If the child has ended, this call
// reaps it, and a later wait for it would fail.
bool alive(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

} // namespace

TEST(ProcessSignals, SignalsOnlyTheProcessThatStartedWhenTheSampleSaw) {
    LinuxProcessSource source;
    pid_t child = startChild();
    ASSERT_GT(child, 0);
    auto basics = source.basics(child);
    ASSERT_TRUE(basics && basics->started);
    const Time started = *basics->started;

    // Another start time means another process now holds the id: it is left alone.
    EXPECT_FALSE(signalProcess(child, started + std::chrono::seconds(1), SIGTERM, source));
    EXPECT_FALSE(signalProcess(child, started - std::chrono::seconds(1), SIGKILL, source));
    EXPECT_TRUE(alive(child));

    EXPECT_TRUE(signalProcess(child, started, SIGTERM, source));
    int status = 0;
    // Waiting also reaps the child. Until then a zombie would keep the pid taken, and the "gone"
    // check below would not be testing a free one.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(signalProcess(child, started, SIGTERM, source)) << "gone";
}

TEST(ProcessSignals, NeverSignalsGroupsEveryoneOrItself) {
    LinuxProcessSource source;
    // The test's own, true start time, so the refusal of its own pid cannot come from a mismatch
    // in time.
    const Time anyStart = *source.basics(::getpid())->started;
    // For kill, 0 means the caller's group, -1 every process it may signal, and other negative
    // numbers a group. Signal 0 delivers nothing, so a failure here does not end the test run.
    for (std::int32_t pid :
         {0, -1, -static_cast<std::int32_t>(::getpgrp()), static_cast<std::int32_t>(::getpid())})
        EXPECT_FALSE(signalProcess(pid, anyStart, 0, source)) << pid;
}
