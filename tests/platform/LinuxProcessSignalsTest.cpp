#include "platform/LinuxProcessSignals.h"

#include "platform/LinuxProcessSource.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;
using namespace std::chrono_literals;

TEST(LinuxProcessSignals, ReachesAChildOnlyWhileItsStartTimeMatches) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto started = LinuxProcessSource().basics(child)->started;
    ASSERT_TRUE(started);

    LinuxProcessSignals signals;
    int status = 0;
    // A different start time means another process now holds the pid: left alone.
    EXPECT_FALSE(signals.send(child, *started + 1s, SIGTERM));
    EXPECT_FALSE(signals.send(child, std::nullopt, SIGTERM));
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0); // still running

    EXPECT_TRUE(signals.send(child, started, SIGTERM));
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Gone and reaped: nothing to signal.
    EXPECT_FALSE(signals.send(child, started, SIGTERM));
}

TEST(LinuxProcessSignals, NeverSignalsGroupsEveryoneOrItself) {
    // Signal 0 delivers nothing, so a broken check fails the test without harm.
    LinuxProcessSignals signals;
    const auto self = LinuxProcessSource().basics(::getpid())->started;
    for (std::int32_t pid : {0, -1, -static_cast<std::int32_t>(::getpgrp()), ::getpid()})
        EXPECT_FALSE(signals.send(pid, self, 0)) << pid;
}
