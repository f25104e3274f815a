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

TEST(FileSystem, AppendLineCreatesPrivateFileAndRestoresAMissingFinalLineFeed) {
    fs::path dir = fs::temp_directory_path() / ("vellicor-append-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* before; // nullptr: no file yet
        const char* after;
    } cases[] = {
        {nullptr, "new\n"},
        {"", "new\n"},
        {"a\n", "a\nnew\n"},
        {"{\"t\":1,\"d\":6", "{\"t\":1,\"d\":6\nnew\n"}, // a line torn by a crash stays apart
    };
    int n = 0;
    for (const auto& c : cases) {
        fs::path file = dir / ("day" + std::to_string(n++) + ".jsonl");
        if (c.before) {
            ASSERT_TRUE(writeFileAtomically(file, c.before, 0644));
        }
        EXPECT_TRUE(appendLine(file, "new\n"));
        EXPECT_EQ(readFile(file), c.after) << (c.before ? c.before : "(none)");
        if (!c.before) {
            struct stat st {};
            ::stat(file.c_str(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_FALSE(appendLine(dir / "missing" / "x.jsonl", "new\n"));
    fs::remove_all(dir);
}
