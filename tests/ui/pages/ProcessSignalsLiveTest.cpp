// The flat table's menu on real processes: two children of the test, one quit by SIGTERM and
// one force quit by SIGKILL, through the Monitor's Linux signaller; rows that name the test
// itself, or its process group, signal nothing and the test lives on. (A row of pid -1 is
// checked with the fake signaller only: should that check ever fail here, every process of
// the machine would get the signal.)

#include "AppsTestRig.h"
#include "fakes/FakeSettingsStore.h"
#include "platform/LinuxProcessSignals.h"
#include "platform/LinuxProcessSource.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"
#include "sampling/settings/Prefs.h"
#include "ui/pages/apps/ProcessTable.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

pid_t startChild() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::pause();
    }
    return pid;
}

// Ends and reaps the children a failed check left running.
struct Reaper {
    std::vector<pid_t> children;
    ~Reaper() {
        for (pid_t pid : children)
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }
};

// How the child ended: the signal that ended it, 0 while it runs, -1 when it ended otherwise.
int endedBy(pid_t pid, bool wait) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (got == 0) return 0;
    return got == pid && WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace

TEST(ProcessSignalsLive, QuitAndForceQuitReachTheirChildAndNothingElse) {
    FakeSettingsStore store;
    Prefs prefs(store);
    Monitor monitor({.engine = std::make_unique<SamplerEngine>(),
                     .processSignals = std::make_unique<LinuxProcessSignals>(),
                     .prefs = &prefs});
    AppState state;

    const pid_t quitting = startChild(), killed = startChild();
    ASSERT_GT(quitting, 0);
    ASSERT_GT(killed, 0);
    Reaper reaper{{quitting, killed}};
    // Rows as a sample lists them, with the start times the machine reports.
    LinuxProcessSource source;
    auto row = [&](std::int32_t pid, const char* name) {
        ProcessUsage p = processRecord(pid, name, std::nullopt, 0);
        const auto basics = pid > 0 ? source.basics(pid) : std::nullopt;
        p.started = basics ? basics->started : source.basics(::getpid())->started;
        return p;
    };
    Snapshot s = Snapshot::empty();
    s.processes = {row(quitting, "child-a"), row(killed, "child-b"), row(::getpid(), "tests"),
                   row(0, "group")};
    monitor.setSnapshot(s);
    ProcessTable table(state, monitor);
    table.setProcesses(s.processes);

    // The test's own row, and pid 0 (its process group, made of the test and its children
    // alone, so that a failure here ends nothing else).
    const bool ownGroup = ::getpgrp() == ::getpid() || ::setpgid(0, 0) == 0;
    for (std::int32_t pid : {std::int32_t(::getpid()), 0}) {
        if (pid == 0 && !ownGroup) continue;
        std::unique_ptr<QMenu> menu(table.makeMenu({pid}));
        trigger(*menu, "Quit Process");
        trigger(*menu, "Force Quit Process");
    }
    EXPECT_EQ(endedBy(quitting, false), 0);
    EXPECT_EQ(endedBy(killed, false), 0);

    std::unique_ptr<QMenu> first(table.makeMenu({quitting}));
    trigger(*first, "Quit Process");
    EXPECT_EQ(endedBy(quitting, true), SIGTERM);
    EXPECT_EQ(endedBy(killed, false), 0) << "the other child runs on";

    std::unique_ptr<QMenu> second(table.makeMenu({killed}));
    trigger(*second, "Force Quit Process");
    EXPECT_EQ(endedBy(killed, true), SIGKILL);
}
