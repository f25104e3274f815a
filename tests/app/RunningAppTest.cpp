// The built app, started with no display and fresh folders, read the way tavry and tavry-mcp
// read it: "snapshot.json" appears at once with the empty snapshot, carries this machine's
// apps and processes from the next five-second step on, and keeps being replaced. Its start
// clears what a killed run left behind, and SIGTERM or Ctrl-C end it in order. A second copy
// started beside it hands over or takes over by the single-instance rules.

#include "model/JsonCodec.h"
#include "model/SharedSnapshot.h"
#include "platform/FileSystem.h"
#include "support/ChildGroups.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace vellicor;
using vellicor::test::ChildGroups;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class RunningApp : public ::testing::Test {
protected:
    fs::path home;
    fs::path file;
    pid_t pid = -1;
    std::vector<pid_t> others;  // further copies
    std::vector<pid_t> started; // the process group of each copy (its first process)

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vellicor-app-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(name.data()));
        home = name;
        file = home / "data" / "Vellicor" / "snapshot.json";
    }

    // Starts the app over the fresh folders.
    void launch() { pid = launchProgram(VELLICOR_APP); }

    // Starts `program` over the fresh folders, with a runtime folder of the test's own, so
    // that copies of other tests, or the user's, are none of its business.
    pid_t launchProgram(std::string program) {
        std::vector<std::string> env;
        const std::string_view dropped[] = {
            "DISPLAY=",         "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
            "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",   "XDG_RUNTIME_DIR="};
        for (char** e = environ; *e; ++e) {
            std::string_view entry = *e;
            if (std::none_of(std::begin(dropped), std::end(dropped),
                             [&](std::string_view d) { return entry.starts_with(d); }))
                env.emplace_back(entry);
        }
        env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        env.push_back("XDG_DATA_HOME=" + (home / "data").string());
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ChildGroups::NewGroup group;
        pid_t child = -1;
        EXPECT_EQ(
            ::posix_spawn(&child, program.c_str(), &actions, &group.attributes, argv, envp.data()),
            0);
        posix_spawn_file_actions_destroy(&actions);
        if (child > 0) {
            ChildGroups::track(child);
            started.push_back(child);
        }
        return child;
    }

    // Every copy ends with whatever it started, also one the test already saw end.
    void TearDown() override {
        for (pid_t group : started)
            ChildGroups::end(group);
        fs::remove_all(home);
    }

    // The wait status of `which` once it has ended (then set to -1), or absent when it is still
    // running after `limit` (and then it is left to the tear-down).
    std::optional<int> waitForExit(std::chrono::milliseconds limit, pid_t& which) {
        for (auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
            int status = 0;
            if (::waitpid(which, &status, WNOHANG) == which) {
                which = -1;
                return status;
            }
        }
        return std::nullopt;
    }
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        return waitForExit(limit, pid);
    }

    // The file's record once `accept` takes it, polling up to `limit`.
    template <class Accept>
    std::optional<SharedSnapshot> waitForSnapshot(std::chrono::milliseconds limit, Accept accept) {
        for (auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
            if (auto text = readFile(file)) {
                auto shared = decodeJson<SharedSnapshot>(*text);
                EXPECT_TRUE(shared) << "undecodable snapshot file";
                if (shared && accept(*shared)) return shared;
            }
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(RunningApp, PublishesTheEmptySnapshotAtOnceThenThisMachineEveryFiveSeconds) {
    launch();
    auto first = waitForSnapshot(3s, [](const SharedSnapshot&) { return true; });
    ASSERT_TRUE(first) << "no snapshot file right after the start";
    EXPECT_TRUE(first->snapshot.apps.empty());
    EXPECT_TRUE(first->snapshot.processes.empty());
    EXPECT_TRUE(first->agents.empty());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    auto real =
        waitForSnapshot(8s, [](const SharedSnapshot& s) { return !s.snapshot.processes.empty(); });
    ASSERT_TRUE(real) << "no step with this machine's processes";
    const auto& processes = real->snapshot.processes;
    EXPECT_FALSE(real->snapshot.apps.empty());
    EXPECT_LE(processes.size(), 300u);
    for (std::size_t i = 0; i < processes.size(); ++i) {
        EXPECT_TRUE(processes[i].cpu > 0 || processes[i].memory != 0) << processes[i].pid;
        if (i > 0) {
            EXPECT_GE(processes[i - 1].cpu, processes[i].cpu) << i;
        }
    }
    bool listsItself = false;
    for (const auto& p : processes)
        listsItself = listsItself || p.pid == pid;
    EXPECT_TRUE(listsItself);

    const Time date = real->snapshot.date;
    auto next =
        waitForSnapshot(8s, [&](const SharedSnapshot& s) { return s.snapshot.date > date; });
    EXPECT_TRUE(next) << "the file was not replaced by a later step";

    // Every replacement renamed its temporary file over the old one: none is left over.
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename();
        EXPECT_TRUE(name == "snapshot.json" || !name.starts_with("snapshot.json")) << name;
    }
}

TEST_F(RunningApp, StartRemovesTheTemporaryFilesOfKilledRewritesAndNothingElse) {
    const fs::path shared = home / "data" / "Vellicor";
    const fs::path settings = home / "config" / "Vellicor";
    const fs::path leftovers[] = {shared / "snapshot.json.tmp-3141592653",
                                  shared / "History" / "2026-03-11.json.tmp-42",
                                  shared / "AppHistory" / "2026-03-11.jsonl.tmp-7",
                                  settings / "settings.json.tmp-2718281828"};
    const fs::path kept[] = {shared / "notes.txt", shared / "History" / "2026-03-11.json.bak",
                             shared / "AppHistory" / "draft.tmp-x", settings / "settings.json.bad"};
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const auto& list : {std::span<const fs::path>(leftovers), std::span<const fs::path>(kept)})
        for (const auto& path : list) {
            fs::create_directories(path.parent_path());
            ASSERT_TRUE(writeFileAtomically(path, "{"));
            ::utimensat(AT_FDCWD, path.c_str(), hourAgo, 0);
        }

    launch();
    ASSERT_TRUE(waitForSnapshot(10s, [](const SharedSnapshot&) { return true; }));
    for (const auto& path : leftovers)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(RunningApp, SigtermAndCtrlCEndItThroughItsEventLoopWithStatusZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove(file); // the file of the run before is no sign of this one
        launch();
        ASSERT_TRUE(waitForSnapshot(10s, [](const SharedSnapshot&) { return true; }));
        ASSERT_EQ(::kill(pid, signal), 0);
        auto status = waitForExit(5s);
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
}

TEST_F(RunningApp, TheSameProgramStartedAgainHandsOverToTheRunningCopyAndEnds) {
    launch();
    ASSERT_TRUE(waitForSnapshot(10s, [](const SharedSnapshot&) { return true; }));
    pid_t second = launchProgram(VELLICOR_APP);
    others.push_back(second);
    auto status = waitForExit(10s, others.back());
    ASSERT_TRUE(status) << "the second copy is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the first copy ended";
}

TEST_F(RunningApp, AnotherInstalledCopyAsksTheRunningOneToQuitAndCarriesOn) {
    // A program outside any bundle folder counts as installed; this one is another copy.
    const fs::path copy = home / "other" / "vellicor";
    fs::create_directories(copy.parent_path());
    fs::copy_file(VELLICOR_APP, copy);
    fs::permissions(copy, fs::perms::owner_all);

    launch();
    ASSERT_TRUE(waitForSnapshot(10s, [](const SharedSnapshot&) { return true; }));
    others.push_back(launchProgram(copy.string()));
    auto status = waitForExit(10s);
    ASSERT_TRUE(status) << "the first copy is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The new copy runs on and answers a third: started again, it hands over to it.
    pid_t third = launchProgram(copy.string());
    others.push_back(third);
    EXPECT_TRUE(waitForExit(10s, others.back())) << "the third copy is still running";
    EXPECT_EQ(::kill(others.front(), 0), 0) << "the new copy ended";
}

namespace {

// How many processes of process group `group` run (collected or not): from /proc.
int processesIn(pid_t group) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto stat = readFile(entry.path() / "stat");
        if (!stat) continue;
        // pid (name) state ppid pgrp ...; the name may hold spaces, so read after its ")".
        const auto close = stat->rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0, pgrp = 0;
        if (std::sscanf(stat->c_str() + close + 1, " %c %d %d", &state, &ppid, &pgrp) == 3 &&
            pgrp == group)
            ++count;
    }
    return count;
}

} // namespace

// A test process that aborts never reaches its teardown: the groups of the programs it started
// end with it all the same, the programs those started included.
TEST(ChildGroupsOfATest, EndWithATestThatAborts) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); // the orphans come here to be collected
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t testProcess = ::fork();
    if (testProcess == 0) {
        ChildGroups::NewGroup group;
        char sh[] = "/bin/sh", c[] = "-c", script[] = "sleep 300 & sleep 300";
        char* argv[] = {sh, c, script, nullptr};
        pid_t child = -1;
        if (::posix_spawn(&child, sh, nullptr, &group.attributes, argv, environ) != 0) ::_exit(2);
        ChildGroups::track(child);
        (void)!::write(report[1], &child, sizeof child);
        // Both sleeps are running before the test goes down.
        for (int i = 0; i < 500 && processesIn(child) < 3; ++i)
            ::usleep(10'000);
        std::abort();
    }
    ::close(report[1]);
    pid_t group = -1;
    ASSERT_EQ(::read(report[0], &group, sizeof group), static_cast<ssize_t>(sizeof group));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(testProcess, &status, 0), testProcess);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    // Every process of the group is gone (collected here once orphaned).
    bool gone = false;
    for (auto end = std::chrono::steady_clock::now() + 10s;
         !gone && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
        while (::waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        gone = ::kill(-group, 0) != 0 && errno == ESRCH;
    }
    if (!gone) ::kill(-group, SIGKILL);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(gone) << "a program the aborted test started still runs";
}
