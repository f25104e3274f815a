#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

TEST(FileSystem, AtomicWriteReplacesWithPrivateModeAndLeavesNoTemporary) {
    fs::path dir = fs::temp_directory_path() / ("vellicor-fs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "snapshot.json";
    ASSERT_TRUE(writeFileAtomically(file, "old"));
    ASSERT_TRUE(writeFileAtomically(file, "new content"));
    EXPECT_EQ(readFile(file), "new content");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(listFolder(dir), std::vector<std::string>{"snapshot.json"});
    EXPECT_FALSE(writeFileAtomically(dir / "missing" / "x", "y"));
    EXPECT_EQ(readFirstLine(file), "new content");
    fs::remove_all(dir);
}

TEST(FileSystem, ReadsProcFilesAndLinks) {
    auto stat = readFile("/proc/self/stat");
    ASSERT_TRUE(stat);
    EXPECT_FALSE(stat->empty());
    EXPECT_TRUE(readLink("/proc/self/exe"));
    EXPECT_FALSE(readFile("/nonexistent/file"));
    EXPECT_TRUE(listFolder("/nonexistent").empty());
}
