/*
 * Runs real programs through the launcher and checks what comes back: standard output as a string,
 * or nothing when the program cannot start, runs out of time or is stopped. Tests that follow a
 * child have it write its pid to a file, wait for that file, and then use the pid to look it up
 * under /proc. A run blocks its caller, so a child that must be watched or stopped midway is
 * launched on a second thread.
 */
#include "platform/PosixToolLauncher.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The folder is named after the pid of the test process, so two of these in one process share it.
// They must not be alive together: the first one destroyed would delete the other's files.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("vellicor-tools-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// Waits (without a time limit that decides the test) for a file a child writes.
std::optional<std::string> waitForFile(const fs::path& file) {
    // At most 1000 tries 10 ms apart, so about ten seconds before it gives up with no value.
    for (int i = 0; i < 1000; ++i) {
        auto text = readFile(file);
        // The shell creates the file before echo fills it, so its existence proves nothing yet.
        // The final newline shows that the whole line has arrived.
        if (text && !text->empty() && text->back() == '\n') return text;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// A zombie keeps its folder under /proc, so this turns false only once the child has been reaped,
// not as soon as it ends.
bool processExists(int pid) {
    return fs::exists("/proc/" + std::to_string(pid));
}

} // namespace

TEST(PosixToolLauncher, CapturesOutputWhateverTheExitStatus) {
    PosixToolLauncher launcher;
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{"-c", "printf abc; exit 1"}, "abc"},
        {{"-c", "exit 0"}, ""},
        {{"-c", "echo out; echo err >&2"}, "out\n"}, // standard error is discarded
        {{"-c", "read line || echo eof"}, "eof\n"},  // standard input is empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // For "exit 0" the result must be an empty string that is present, which differs from the
        // empty optional of a failed run.
        EXPECT_EQ(launcher.run("/bin/sh", c.arguments, {}, 10s), c.output);
    }
}

TEST(PosixToolLauncher, TellsHowTheChildEnded) {
    PosixToolLauncher launcher;
    struct Case {
        std::string script;
        std::string output;
        int status;
    };
    // A child ended by a signal is reported the way shells do it, as 128 plus the signal number:
    // SIGTERM is 15, so 143. In the script, $$ is the shell's own pid.
    const Case cases[] = {
        {"printf ok", "ok", 0},
        {"printf half; exit 3", "half", 3},
        {"printf gone; kill -TERM $$", "gone", 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto ended = launcher.runToExit("/bin/sh", {"-c", c.script}, {}, 10s);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->output, c.output);
        EXPECT_EQ(ended->status, c.status);
    }
    EXPECT_FALSE(launcher.runToExit("/nonexistent/tool", {}, {}, 10s));
}

TEST(PosixToolLauncher, PassesArgumentsAndEnvironmentAsGiven) {
    PosixToolLauncher launcher;
    // No shell: a separator or a quote is just a character of an argument.
    auto out = launcher.run("/usr/bin/printf", {"%s|", "a; rm -rf x", "$HOME", "it's"}, {}, 10s);
    // printf repeats its format for each argument left, so three arguments give three texts, each
    // followed by "|".
    EXPECT_EQ(out, "a; rm -rf x|$HOME|it's|");
    // env prints its whole environment, so this single line also shows that nothing of the test's
    // own environment is passed on.
    EXPECT_EQ(launcher.run("/usr/bin/env", {}, {"ONLY=this"}, 10s), "ONLY=this\n");
}

TEST(PosixToolLauncher, LargeOutputIsDrained) {
    PosixToolLauncher launcher;
    // 100 MB is far more than a pipe can buffer, so head blocks unless its output is read while it
    // runs. Waiting for the exit before reading would last until the time limit.
    auto out = launcher.run("/usr/bin/head", {"-c", "100000000", "/dev/zero"}, {}, 120s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 100000000u);
}

TEST(PosixToolLauncher, MissingOrFailingProgramGivesNothing) {
    PosixToolLauncher launcher;
    TempFolder temp;
    fs::path plain = temp.path / "plain";
    std::ofstream(plain) << "#!/bin/sh\necho hi\n";
    // Leaves no execute bit for anyone, so starting the script fails even when the tests run as
    // root.
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(launcher.run("/nonexistent/tool", {}, {}, 10s));
    EXPECT_FALSE(launcher.run(plain.string(), {}, {}, 10s)); // not executable
    EXPECT_FALSE(launcher.isExecutable("/nonexistent/tool"));
    EXPECT_FALSE(launcher.isExecutable(plain.string()));
    // Folders carry execute bits as well, where they permit searching, so the bit alone cannot
    // decide.
    EXPECT_FALSE(launcher.isExecutable("/usr/bin")); // a folder
    EXPECT_TRUE(launcher.isExecutable("/bin/sh"));
}

TEST(PosixToolLauncher, TimedOutChildIsTerminatedAndReaped) {
    PosixToolLauncher launcher;
    TempFolder temp;
    fs::path pidFile = temp.path / "pid";
    fs::path termFile = temp.path / "term";
    // The trap is set before the pid is written. The shell runs it only after its foreground
    // command ends, so the short sleeps let it answer SIGTERM within about 50 ms.
    std::string script = "trap 'echo term > " + termFile.string() + "; exit 0' TERM; echo $$ > " +
                         pidFile.string() + "; echo partial; while :; do sleep 0.05; done";
    auto started = std::chrono::steady_clock::now();
    auto out = launcher.run("/bin/sh", {"-c", script}, {}, 500ms);
    EXPECT_FALSE(out); // even though some output was read
    EXPECT_GE(std::chrono::steady_clock::now() - started, 500ms);
    auto pid = waitForFile(pidFile);
    ASSERT_TRUE(pid);
    EXPECT_TRUE(waitForFile(termFile)); // it got SIGTERM
    // Reaped: not even a zombie is left.
    int childPid = std::stoi(*pid);
    // Reaping may finish after run has returned, so the pid gets up to five seconds to disappear.
    for (int i = 0; i < 500 && processExists(childPid); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(processExists(childPid));
}

TEST(PosixToolLauncher, StoppingCutsARunUnderWayShortAndRefusesLaterOnes) {
    // The app is ending: a run of minutes ends at once, its child asked to end and reaped.
    PosixToolLauncher launcher;
    TempFolder temp;
    fs::path pidFile = temp.path / "pid";
    // exec puts sleep in the shell's place under the same pid, so the pid in the file is that of
    // the process that has to end.
    std::string script = "echo $$ > " + pidFile.string() + "; exec sleep 300";
    // The future is declared last and so destroyed first. A future from std::async waits for its
    // task, so the thread is done with the launcher and the folder before they go, even when an
    // ASSERT returns early.
    auto run = std::async(std::launch::async, [&] {
        return launcher.run("/bin/sh", {"-c", script}, {}, 600s);
    });
    // Once the pid is in the file the child is surely running, so stopRunning meets a run under
    // way and not one still to start.
    auto pid = waitForFile(pidFile);
    ASSERT_TRUE(pid);
    launcher.stopRunning();
    EXPECT_FALSE(run.get());
    int childPid = std::stoi(*pid);
    for (int i = 0; i < 500 && processExists(childPid); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(processExists(childPid));
    EXPECT_FALSE(launcher.run("/bin/echo", {"later"}, {}, 5s)) << "nothing starts any more";
}

TEST(PosixToolLauncher, ChildThatIgnoresTerminationIsReapedWhenItEnds) {
    PosixToolLauncher launcher;
    TempFolder temp;
    fs::path pidFile = temp.path / "pid";
    // An ignored signal stays ignored in the programs the shell starts, so sleep outlasts SIGTERM
    // too. The child ends by itself after about a second, well past the 200 ms limit.
    std::string script = "trap '' TERM; echo $$ > " + pidFile.string() + "; sleep 1";
    EXPECT_FALSE(launcher.run("/bin/sh", {"-c", script}, {}, 200ms));
    auto pid = waitForFile(pidFile);
    ASSERT_TRUE(pid);
    int childPid = std::stoi(*pid);
    for (int i = 0; i < 1000 && processExists(childPid); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(processExists(childPid));
}

TEST(PosixToolLauncher, ChildGetsNoDescriptorOfTheApp) {
    PosixToolLauncher launcher;
    TempFolder temp;
    // A descriptor a careless library left inheritable, far above the standard ones.
    int leaky = ::open("/etc/hostname", O_RDONLY);
    ASSERT_GE(leaky, 0);
    // F_DUPFD gives the lowest free number from 200 up, and the duplicate has no close-on-exec
    // flag, so an exec alone would not close it.
    int high = ::fcntl(leaky, F_DUPFD, 200);
    ASSERT_GE(high, 0);

    fs::path pidFile = temp.path / "pid";
    fs::path goFile = temp.path / "go";
    // The child loops until the "go" file appears, which keeps its /proc folder there while its
    // descriptors are listed.
    std::string script = "echo $$ > " + pidFile.string() + "; while [ ! -e " + goFile.string() +
                         " ]; do sleep 0.02; done; echo done";
    auto run = std::async(std::launch::async, [&] {
        return launcher.run("/bin/sh", {"-c", script}, {}, 60s);
    });
    auto pid = waitForFile(pidFile);
    ASSERT_TRUE(pid);
    // The pid text ends in a newline that must not get into the path: "4242\n" becomes
    // /proc/4242/fd.
    fs::path fds = "/proc/" + pid->substr(0, pid->size() - 1) + "/fd";
    auto names = listFolder(fds);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(readLink(fds / "0"), "/dev/null");
    EXPECT_EQ(readLink(fds / "2"), "/dev/null");
    std::ofstream(goFile) << "go";
    EXPECT_EQ(run.get(), "done\n");
    ::close(leaky);
    ::close(high);
}
