/*
 * Checks how programs are found and run and how facts about processes are read. Fakes and a
 * fixture folder, handed in as the last argument, pin down lookup order, refusals and timeouts;
 * calls that leave that argument out go to the real system. Failure shows as an empty optional,
 * which the tests keep apart from an empty text or list. Bytes that are not valid UTF-8 are
 * expected back as U+FFFD, written here as ef bf bd.
 */
#include "sampling/Proc.h"

#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"
#include "platform/LinuxProcessSource.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

// Each case with two entries names the losing folder first, so the winner comes from the lookup's
// own order: /usr/bin loses to the Homebrew folders and /usr/local/bin, and /snap/bin loses to
// /sbin. /usr/libexec is not searched at all.
TEST(Proc, WhichTakesTheFirstFolderInOrder) {
    struct Case {
        std::vector<std::string> present;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{"/usr/bin/brew", "/opt/homebrew/bin/brew"}, "/opt/homebrew/bin/brew"},
        {{"/usr/bin/brew", "/home/linuxbrew/.linuxbrew/bin/brew"},
         "/home/linuxbrew/.linuxbrew/bin/brew"},
        {{"/usr/bin/brew", "/usr/local/bin/brew"}, "/usr/local/bin/brew"},
        {{"/Applications/Docker.app/Contents/Resources/bin/brew"},
         "/Applications/Docker.app/Contents/Resources/bin/brew"},
        {{"/snap/bin/brew", "/sbin/brew"}, "/sbin/brew"},
        {{"/snap/bin/brew"}, "/snap/bin/brew"},
        {{"/usr/libexec/brew"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeToolLauncher launcher;
        launcher.executables.insert(c.present.begin(), c.present.end());
        EXPECT_EQ(Proc::which("brew", launcher), c.found);
    }
}

TEST(Proc, RunStartsNothingForAProgramThatIsNotExecutable) {
    FakeToolLauncher launcher;
    EXPECT_FALSE(Proc::run("/usr/bin/missing", {"a"}, 5, launcher));
    // An empty result could also come from a failed start, so the call log has to show that the
    // launcher was not asked.
    EXPECT_TRUE(launcher.calls.empty());

    launcher.executables.insert("/usr/bin/tool");
    launcher.output = std::string("ok \xff");
    EXPECT_EQ(Proc::run("/usr/bin/tool", {"a", "b"}, 2.5, launcher), "ok \xef\xbf\xbd");
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].arguments, (std::vector<std::string>{"a", "b"}));
    // The timeout is given in seconds and may have a fraction: 2.5 has to arrive as 2500 ms, not
    // cut to 2000.
    EXPECT_EQ(launcher.calls[0].timeout, std::chrono::milliseconds(2500));

    launcher.output.reset(); // timed out or failed to start
    EXPECT_FALSE(Proc::run("/usr/bin/tool", {}, 1, launcher));
}

TEST(Proc, RunFindsDebiansToolForAFixedMacPath) {
    struct Case {
        std::vector<std::string> present;
        std::optional<std::string> ran;
    };
    // The path asked for wins while it is executable. With both present /usr/sbin/lsof runs;
    // /usr/bin/lsof steps in when the first is missing.
    const Case cases[] = {
        {{"/usr/bin/lsof"}, "/usr/bin/lsof"},
        {{"/usr/sbin/lsof", "/usr/bin/lsof"}, "/usr/sbin/lsof"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeToolLauncher launcher;
        launcher.executables.insert(c.present.begin(), c.present.end());
        auto out = Proc::run("/usr/sbin/lsof", {"-nP"}, 1, launcher);
        EXPECT_EQ(out.has_value(), c.ran.has_value());
        if (c.ran) {
            ASSERT_EQ(launcher.calls.size(), 1u);
            EXPECT_EQ(launcher.calls[0].path, *c.ran);
        } else {
            EXPECT_TRUE(launcher.calls.empty());
        }
    }
    // Only the fixed paths are mapped: another missing program still starts nothing.
    FakeToolLauncher launcher;
    launcher.executables.insert("/usr/bin/du");
    EXPECT_FALSE(Proc::run("/usr/sbin/du", {}, 1, launcher));
}

TEST(Proc, RunGivesTheChildItsSearchPathAndTheAppsEnvironment) {
    ::setenv("PATH", "/somewhere/else", 1);
    ::setenv("VELLICOR_TEST_VALUE", "kept as it is", 1);
    ::setenv("HOMEBREW_NO_AUTO_UPDATE", "0", 1);
    // With no fake launcher, the real env prints the environment it was given, so the variables
    // above must be set before this call.
    auto out = Proc::run("/usr/bin/env", {}, 10);
    ASSERT_TRUE(out);
    // Matches a whole line, so a longer name ending in PATH cannot count. The first line of the
    // output has no newline before it, hence the starts_with.
    auto has = [&](const std::string& line) {
        return out->find("\n" + line + "\n") != std::string::npos || out->starts_with(line + "\n");
    };
    EXPECT_TRUE(has("PATH=/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    EXPECT_TRUE(has("HOMEBREW_NO_AUTO_UPDATE=1"));
    EXPECT_TRUE(has("VELLICOR_TEST_VALUE=kept as it is"));
    // Looking for the old values as well rules out an environment that holds both the inherited
    // and the replaced entry.
    EXPECT_FALSE(has("PATH=/somewhere/else"));
    EXPECT_FALSE(has("HOMEBREW_NO_AUTO_UPDATE=0"));
}

TEST(Proc, RunOfRealPrograms) {
    // Exit status 1 does not discard the output. A program that prints nothing gives "", while a
    // timeout or a failed start gives no value.
    EXPECT_EQ(Proc::run("/bin/sh", {"-c", "printf abc; exit 1"}, 10), "abc");
    EXPECT_EQ(Proc::run("/bin/true", {}, 10), "");
    EXPECT_FALSE(Proc::run("/bin/sleep", {"5"}, 0.2));
    EXPECT_FALSE(Proc::run("/nonexistent/tool", {}, 10));
}

TEST(Proc, ArgumentsFromBlockTable) {
    using Texts = std::vector<std::string>;
    struct Case {
        std::string block;
        Texts texts;
    };
    // The lengths are spelled out because a plain literal would stop at its first NUL: 10 + 3 + 5
    // = 18 bytes for the first block. A NUL ends an argument, so the last one adds no empty text,
    // and a block without any is one argument.
    const Case cases[] = {
        {std::string("/bin/tool\0-v\0file\0", 18), {"/bin/tool", "-v", "file"}},
        {std::string("a\0\0b\0", 5), {"a", "", "b"}}, // an empty argument
        {std::string("title rewritten", 15), {"title rewritten"}},
        {std::string("bad\xff\0", 5), {"bad\xef\xbf\xbd"}},
        {"", {}}, // kernel threads have none
    };
    for (const auto& c : cases)
        EXPECT_EQ(Proc::argumentsFromBlock(c.block), c.texts);
}

TEST(Proc, ReadsProcessFactsFromTheSource) {
    LinuxProcessSource source(fs::path(VELLICOR_FIXTURES) / "proc");
    EXPECT_EQ(Proc::path(4242, source), "/opt/Tools/tool");
    EXPECT_EQ(Proc::path(6000, source), "/home/dev/bin/bad\xef\xbf\xbd");
    EXPECT_FALSE(Proc::path(2, source));
    EXPECT_EQ(Proc::cwd(4242, source), "/home/dev/project");
    EXPECT_FALSE(Proc::cwd(5000, source));
    EXPECT_EQ(Proc::arguments(4242, source),
              (std::vector<std::string>{"tool", "--flag", "", "last"}));
    // Process 2 exists but has no arguments, which is an empty list; 99999 does not exist, which
    // is no value.
    EXPECT_EQ(Proc::arguments(2, source), std::vector<std::string>{});
    EXPECT_FALSE(Proc::arguments(99999, source));

    auto bsd = Proc::bsdInfo(6000, source);
    ASSERT_TRUE(bsd);
    EXPECT_EQ(bsd->name, "bad\xef\xbf\xbd");
    EXPECT_EQ(bsd->uid, 1000u);
    EXPECT_TRUE(bsd->started);
    EXPECT_FALSE(Proc::bsdInfo(99999, source));

    auto usage = Proc::usage(4242, source);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->diskRead, 4096u);
    EXPECT_EQ(usage->diskWrite, 8192u);
    // The peak is expected in bytes: 16000 KiB is 16,384,000.
    EXPECT_EQ(usage->peakFootprint, 16000u * 1024);
    EXPECT_EQ(usage->energy, 0u);
    EXPECT_FALSE(Proc::usage(99999, source));

    FakeProcessSource fake;
    // Zero and negative ids are dropped, and the rest keep the source's order: 7 stays ahead of 1.
    fake.order = {0, 7, -3, 1};
    EXPECT_EQ(Proc::allPIDs(fake), (std::vector<std::int32_t>{7, 1}));
}

TEST(Proc, ReadsThisProcess) {
    std::int32_t me = ::getpid();
    // canonical follows the /proc link, so both sides name the real executable.
    EXPECT_EQ(Proc::path(me), fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(Proc::cwd(me), fs::current_path().string());
    auto args = Proc::arguments(me);
    ASSERT_TRUE(args && !args->empty());
    auto bsd = Proc::bsdInfo(me);
    ASSERT_TRUE(bsd);
    EXPECT_EQ(bsd->ppid, ::getppid());
    EXPECT_EQ(bsd->uid, ::geteuid());
    auto usage = Proc::usage(me);
    ASSERT_TRUE(usage);
    EXPECT_GT(usage->footprint, 0u);
    EXPECT_GE(usage->peakFootprint, usage->footprint);
    auto pids = Proc::allPIDs();
    EXPECT_NE(std::find(pids.begin(), pids.end(), me), pids.end());
}
