/*
 * Checks the file helpers on a real file system: replacing a file in one step, appending a line,
 * reading, listing, and clearing out temporary files left behind. Apart from the test that reads
 * /proc, the tests work in a folder of their own in the temporary folder, with the process id in
 * its name so that runs side by side do not meet, and remove it at the end. Failure comes back as
 * false, an empty result or zero, which the tests check next to the successes.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <functional>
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
    // Two writes have passed by now, so a listing of just the one name shows that neither left its
    // temporary file.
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
    // The last row ends without a line feed, so one goes in before the new line. The empty file
    // has no line to finish and gets just the new one.
    for (const auto& c : cases) {
        fs::path file = dir / ("day" + std::to_string(n++) + ".jsonl");
        if (c.before) {
            ASSERT_TRUE(writeFileAtomically(file, c.before, 0644));
        }
        EXPECT_TRUE(appendLine(file, "new\n"));
        EXPECT_EQ(readFile(file), c.after) << (c.before ? c.before : "(none)");
        // The mode is checked just where appendLine made the file; the other rows were laid down
        // with 0644 beforehand.
        if (!c.before) {
            struct stat st {};
            ::stat(file.c_str(), &st);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_FALSE(appendLine(dir / "missing" / "x.jsonl", "new\n"));
    fs::remove_all(dir);
}

TEST(FileSystem, AppendLineNeverWritesThroughALinkOrIntoAnythingButAFile) {
    fs::path dir =
        fs::temp_directory_path() / ("vellicor-append-link-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    ASSERT_TRUE(writeFileAtomically(dir / "elsewhere/target", "precious\n"));
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"a link to a file of someone else's",
         [&](const fs::path& day) { fs::create_symlink(dir / "elsewhere/target", day); }},
        {"a link to where a file would be made",
         [&](const fs::path& day) { fs::create_symlink(dir / "elsewhere/new", day); }},
        {"a pipe", [](const fs::path& day) { ::mkfifo(day.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path day = dir / "2026-03-12.jsonl";
        // Takes away the link or pipe of the round before, not what a link points to; the next
        // planting needs the name free.
        fs::remove(day);
        c.plant(day);
        // Opening a pipe for writing waits for a reader by default, and there is none here, so the
        // refusal has to come without that wait or the test hangs.
        EXPECT_FALSE(appendLine(day, "{\"t\":1}\n"));
        EXPECT_EQ(readFile(dir / "elsewhere/target"), "precious\n");
        EXPECT_FALSE(fs::exists(dir / "elsewhere/new"));
    }
    fs::remove_all(dir);
}

TEST(FileSystem, RemovesOnlyStaleTemporaryFilesOfItsOwnNaming) {
    fs::path dir = fs::temp_directory_path() / ("vellicor-tmp-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto lastWrittenAnHourAgo = [&](const std::string& name) {
        // Dates the entry itself, not a link's target. Otherwise the link would keep a fresh date
        // and could survive for its age rather than for being a link.
        const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
        ::utimensat(AT_FDCWD, (dir / name).c_str(), hourAgo, AT_SYMLINK_NOFOLLOW);
    };
    // 4294967295 is 2^32 - 1, the highest number that fits 32 bits; the next one up stands among
    // the kept names.
    const char* removed[] = {"snapshot.json.tmp-123", "2026-03-11.json.tmp-4294967295",
                             "settings.json.tmp-0"};
    const char* kept[] = {
        "snapshot.json",
        "notes.tmp-abc",
        "notes.tmp-",
        ".tmp-5",            // nothing it would replace
        "x.tmp-4294967296",  // beyond the 32-bit numbers it uses
        "x.tmp-12345678901", // too many digits
        "x.tmp-12.bak",
    };
    for (const char* name : removed)
        writeFileAtomically(dir / name, "x");
    for (const char* name : kept)
        writeFileAtomically(dir / name, "x");
    fs::create_directory(dir / "folder.tmp-1");
    fs::create_symlink(dir / "snapshot.json", dir / "link.tmp-2");
    // Has to come before the write below, whose file must keep its fresh date.
    for (const auto& name : listFolder(dir))
        lastWrittenAnHourAgo(name);
    writeFileAtomically(dir / "settings.json.tmp-77", "x"); // a write that may still go on

    EXPECT_EQ(removeStaleTemporaryFiles(dir), 3);
    for (const char* name : removed)
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    // Their names fit the pattern, but one is fresh, one is a folder and one is a link.
    for (const char* name : {"settings.json.tmp-77", "folder.tmp-1", "link.tmp-2"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / name))) << name;
    EXPECT_EQ(removeStaleTemporaryFiles(dir / "missing"), 0);
    fs::remove_all(dir);
}
