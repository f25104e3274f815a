/*
 * Checks that an autostart entry is written, recognised and removed, and that a desktop launcher
 * can start the program from it. The quoting of the program path is first compared with fixed
 * strings, then proved by letting gio launch a script whose path is full of special characters.
 * File tests share a fixture that gives each one a temporary folder, so the user's own autostart
 * folder is not touched.
 */
#include "platform/XdgAutostartEntry.h"

#include "platform/FileSystem.h"
#include "support/ProgramRun.h"

#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

class Autostart : public ::testing::Test {
protected:
    fs::path top;
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vellicor-autostart-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(name.data()));
        top = name;
    }
    void TearDown() override { fs::remove_all(top); }
};

} // namespace

TEST(XdgAutostartEntryExec, QuotedByTheDesktopEntryRules) {
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/Vellicor/vellicor", "/opt/Vellicor/vellicor"},
        {"/home/u/My Apps/Vellicor/vellicor", "\"/home/u/My Apps/Vellicor/vellicor\""},
        {"/home/u/it's/vellicor", "\"/home/u/it's/vellicor\""},
        {"/home/u/$x`y`\"z\"/vellicor", "\"/home/u/\\\\$x\\\\`y\\\\`\\\\\"z\\\\\"/vellicor\""},
        {"/home/u/back\\slash/vellicor", "\"/home/u/back\\\\\\\\slash/vellicor\""},
        {"/home/u/100%/vellicor", "/home/u/100%%/vellicor"},
        {"/home/u/100% sure/vellicor", "\"/home/u/100%% sure/vellicor\""},
    };
    for (const auto& [program, exec] : cases)
        EXPECT_EQ(XdgAutostartEntry::execValue(program), exec) << program;
}

TEST_F(Autostart, RegisterWritesTheEntryUnregisterRemovesIt) {
    // Neither "config" nor "autostart" exists yet, so registerItem has to create the folders too.
    const fs::path entry = top / "config" / "autostart" / "dev.vellicor.Vellicor.desktop";
    XdgAutostartEntry item(entry, "/home/u/Applications/Vellicor/vellicor");
    EXPECT_FALSE(item.isRegistered());
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(readFile(entry), "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Vellicor\n"
                               "Exec=/home/u/Applications/Vellicor/vellicor\n"
                               "Terminal=false\n");
    EXPECT_TRUE(item.isRegistered());
    // An entry left by another copy of the app does not start this one.
    EXPECT_FALSE(XdgAutostartEntry(entry, "/opt/Vellicor/vellicor").isRegistered());

    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));
    // Removing an entry that is already gone is reported with the system's error text, not passed
    // over as success.
    EXPECT_EQ(item.unregisterItem(), "No such file or directory");
}

TEST_F(Autostart, TheDesktopStartsThisVeryProgramFromTheEntry) {
    // A program at a path that needs every kind of quoting, which notes the path it ran as.
    // (GLib looks the program up before it reads "%%" as "%", so this check leaves "%" out.)
    const fs::path folder = top / "My Apps" / "it's $HOME \"here\" \\ `now`";
    const fs::path program = folder / "vellicor";
    const fs::path marker = top / "marker";
    fs::create_directories(folder);
    // $0 is the path the script was started by. printf adds no newline, so the marker can be
    // compared with the path exactly.
    std::ofstream(program) << "#!/bin/sh\nprintf %s \"$0\" > '" << marker.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path entry = top / "autostart" / "dev.vellicor.Vellicor.desktop";
    ASSERT_EQ(XdgAutostartEntry(entry, program.string()).registerItem(), std::nullopt);

    auto launched = test::runProgram("/usr/bin/gio", {"launch", entry.string()});
    ASSERT_EQ(launched.status, 0) << launched.err;
    QElapsedTimer timer;
    timer.start();
    // gio may return before the program has written its marker, so this polls for up to five
    // seconds. Comparing the whole path also waits out a marker that is missing or half written.
    while (readFile(marker) != program.string() && timer.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(marker), program.string());
}
