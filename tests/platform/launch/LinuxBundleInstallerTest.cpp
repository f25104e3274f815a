/*
 * Runs LinuxBundleInstaller against real files and processes: copying a bundle, ending programs of
 * an old install, starting a new copy, trashing and finding mount points. Each test works in a
 * fresh temporary folder that is removed afterwards; only the trash test also touches the data
 * folder named by the environment. Operations that can fail return nothing on success and an error
 * text otherwise, so a plain EXPECT_TRUE on the result expects a failure.
 */
#include "platform/LinuxBundleInstaller.h"

#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace vellicor;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Installer : public ::testing::Test {
protected:
    fs::path top;
    LinuxBundleInstaller installer;

    void SetUp() override {
        // mkdtemp replaces the X's inside this string's own buffer, so name must be writable and
        // holds the real path only after the call.
        std::string name = (fs::temp_directory_path() / "vellicor-install-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(name.data()));
        top = name;
    }
    void TearDown() override { fs::remove_all(top); }

    // Permissions are set after the text is written, so even a file meant to be read-only can be
    // filled first.
    void write(const fs::path& path, const std::string& text, fs::perms perms) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, perms);
    }

    // The argument pointers borrow from args, which is held by value and outlives the spawn call.
    // The caller has to reap the returned child.
    pid_t spawn(const fs::path& program, std::vector<std::string> args) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }
};

} // namespace

TEST_F(Installer, CopiesTheBundleWholeOrLeavesNothing) {
    const fs::path bundle = top / "Downloads" / "Vellicor";
    write(bundle / "vellicor", "#!/bin/sh\n", fs::perms::owner_all);
    write(bundle / "Info.json", "{}", fs::perms::owner_read | fs::perms::owner_write);
    write(bundle / "licenses" / "inter.txt", "OFL", fs::perms::owner_read);
    fs::create_symlink("vellicor", bundle / "tavry");

    const fs::path destination = top / "home" / "Applications" / "Vellicor";
    EXPECT_EQ(installer.copyFolder(bundle, destination), std::nullopt);
    EXPECT_EQ(readFile(destination / "licenses" / "inter.txt"), "OFL");
    EXPECT_EQ(fs::status(destination / "vellicor").permissions(), fs::perms::owner_all);
    EXPECT_EQ(readLink(destination / "tavry"), "vellicor");
    // Nothing but the finished bundle may remain beside it, so a leftover working folder would
    // fail here.
    EXPECT_EQ(listFolder(destination.parent_path()), std::vector<std::string>{"Vellicor"});

    const fs::path other = top / "home" / "Applications" / "Other";
    EXPECT_TRUE(installer.copyFolder(top / "missing", other));
    EXPECT_FALSE(installer.exists(other));
    EXPECT_EQ(listFolder(destination.parent_path()), std::vector<std::string>{"Vellicor"});
}

TEST_F(Installer, AsksTheProgramsOfTheOldInstallToQuitAndWaitsForThem) {
    const fs::path old = top / "Applications" / "Vellicor";
    fs::create_directories(old);
    // A copy of sleep makes the running program's file lie inside the old install, while the
    // second process runs the same program from elsewhere.
    fs::copy_file("/usr/bin/sleep", old / "sleep");
    const pid_t inside = spawn(old / "sleep", {"30"});
    const pid_t outside = spawn("/usr/bin/sleep", {"30"});
    // The spawned program has replaced the forked copy of this test once its link says so.
    for (int i = 0; i < 200 && readLink("/proc/" + std::to_string(inside) + "/exe") !=
                                   (old / "sleep").string();
         ++i)
        std::this_thread::sleep_for(5ms);

    installer.quitProgramsIn(old, 5s);
    int status = 0;
    // With WNOHANG, waitpid returns the pid only if the child has already ended, and 0 while it
    // still runs. The 30 s sleep cannot have finished by itself within the 5 s limit.
    ASSERT_EQ(::waitpid(inside, &status, WNOHANG), inside) << "not ended by the time it returned";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(::waitpid(outside, &status, WNOHANG), 0) << "a program elsewhere was hit";
    ::kill(outside, SIGKILL);
    ::waitpid(outside, nullptr, 0);
}

TEST_F(Installer, StartsTheNewCopyAndSeesWhetherItEnded) {
    write(top / "quick", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    EXPECT_EQ(installer.start(top / "quick"), std::nullopt);
    QElapsedTimer timer;
    timer.start();
    while (!installer.startedProgramEnded() && timer.elapsed() < 5000)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(installer.startedProgramEnded());
    // A missing program is reported by start itself, with the system's error text.
    EXPECT_EQ(installer.start(top / "missing"), "No such file or directory");
}

TEST_F(Installer, TrashAndMountPoints) {
    const fs::path old = top / "Applications" / "Vellicor";
    write(old / "vellicor", "#!/bin/sh\n", fs::perms::owner_all);
    // Into the Trash of the data folder, even one that does not exist yet.
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    // Deletes the whole data folder, so XDG_DATA_HOME must be set, and to a throwaway folder,
    // before this test runs.
    fs::remove_all(std::getenv("XDG_DATA_HOME"));
    EXPECT_EQ(installer.moveToTrash(old), std::nullopt);
    EXPECT_FALSE(installer.exists(old));
    EXPECT_TRUE(fs::exists(trash / "files" / "Vellicor" / "vellicor"));
    EXPECT_TRUE(fs::exists(trash / "info" / "Vellicor.trashinfo"));
    EXPECT_TRUE(installer.moveToTrash(old)) << "nothing there to move";

    // Both / and /proc contain this path; the innermost mount is the one expected.
    EXPECT_EQ(installer.mountPointOf("/proc/self/status"), "/proc");
    EXPECT_EQ(installer.mountPointOf("/"), "/");
}
