/*
 * Checks where the shared data folder and its two history folders land, that asking for them
 * creates them, and that their permissions end at 0700. The fixture saves HOME and XDG_DATA_HOME,
 * each test points them into a temporary tree named after the process ID, and teardown restores
 * both before deleting the tree. The environment belongs to the whole process, so these tests must
 * not share it with threads that read it.
 */
#include "model/SharedFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

class SharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vellicor-shared-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process ID may have left behind.
        fs::remove_all(root);
        saveEnv("HOME", home);
        saveEnv("XDG_DATA_HOME", xdg);
    }
    void TearDown() override {
        restoreEnv("HOME", home);
        restoreEnv("XDG_DATA_HOME", xdg);
        fs::remove_all(root);
    }
    static void saveEnv(const char* name, std::optional<std::string>& slot) {
        // Copies the text, because a later setenv may invalidate the pointer from getenv. An unset
        // variable leaves the slot empty, which restoreEnv turns back into unset rather than into
        // an empty value.
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Drops the file type bits: a folder with st_mode 040700 gives 0700.
        return st.st_mode & 07777;
    }
    fs::path root;
    std::optional<std::string> home, xdg;
};

} // namespace

TEST_F(SharedFolderTest, UsesAbsoluteXdgDataHomeAndCreatesPrivateFolders) {
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    fs::path folder = sharedFolderURL();
    EXPECT_EQ(folder, root / "data" / "Vellicor");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(modeOf(folder), 0700u);

    fs::path history = historyFolderURL();
    EXPECT_EQ(history, folder / "History");
    // Succeeds only while the folder is empty; remove throws on one with contents.
    fs::remove(history);
    EXPECT_EQ(historyFolderURL(), history);
    EXPECT_TRUE(fs::is_directory(history)); // made again on the next call
    EXPECT_EQ(appHistoryFolderURL(), folder / "AppHistory");
    EXPECT_TRUE(fs::is_directory(folder / "AppHistory"));
}

TEST_F(SharedFolderTest, NarrowsOurFoldersThatWereMadeLooser) {
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    fs::create_directories(root / "data/Vellicor/AppHistory");
    fs::create_directories(root / "data/Vellicor/History");
    // The modes are set explicitly because those from create_directories depend on the umask.
    for (const char* folder : {"Vellicor", "Vellicor/AppHistory", "Vellicor/History"})
        ::chmod((root / "data" / folder).c_str(), 0755);
    ::chmod((root / "data").c_str(), 0755); // not ours to narrow: the user's data folder
    historyFolderURL();
    appHistoryFolderURL();
    EXPECT_EQ(modeOf(root / "data/Vellicor"), 0700u);
    EXPECT_EQ(modeOf(root / "data/Vellicor/History"), 0700u);
    EXPECT_EQ(modeOf(root / "data/Vellicor/AppHistory"), 0700u);
    EXPECT_EQ(modeOf(root / "data"), 0755u);
}

TEST_F(SharedFolderTest, RelativeXdgDataHomeFallsBackToHome) {
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // The relative value is ignored, and the missing levels below HOME are created too.
    EXPECT_EQ(sharedFolderURL(), root / "home" / ".local" / "share" / "Vellicor");
    EXPECT_TRUE(fs::is_directory(root / "home" / ".local" / "share" / "Vellicor"));
}

TEST_F(SharedFolderTest, AFileInTheWayIsNotReportedAndTheLocationIsReturned) {
    fs::create_directories(root / "data");
    {
        FILE* f = std::fopen((root / "data" / "Vellicor").c_str(), "w");
        std::fclose(f);
    }
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    EXPECT_EQ(historyFolderURL(), root / "data" / "Vellicor" / "History");
    // The file in the way is neither deleted nor replaced by a folder.
    EXPECT_TRUE(fs::is_regular_file(root / "data" / "Vellicor"));
}
