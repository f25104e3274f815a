#include "platform/FreedesktopTrash.h"

#include "model/ReadFile.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

struct Place {
    fs::path root = fs::temp_directory_path() / ("vellicor-trash-" + std::to_string(::getpid()));
    Place() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Place() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory() && !it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    fs::path file(const fs::path& relative, const std::string& text = "x") const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
        return root / relative;
    }
    // A mountinfo naming `mounts` as mounted file systems of type ext4.
    fs::path mountinfo(const std::vector<fs::path>& mounts) const {
        std::string text;
        int id = 20;
        for (const auto& m : mounts)
            text += std::to_string(id++) + " 1 8:1 / " + m.string() + " rw - ext4 /dev/sda1 rw\n";
        return file("mountinfo", text);
    }
};

bool isEmptyFolder(const fs::path& path) {
    return fs::is_directory(path) && fs::is_empty(path);
}

} // namespace

TEST(FreedesktopTrash, EmptyingDeletesWhatIsInTheTrashAndNothingItPointsTo) {
    Place place;
    const fs::path trash = place.root / "data/Trash";
    // What a link in the Trash points to must survive.
    const auto sentinel = place.file("sentinel/keep.txt", "precious");
    fs::create_directories(trash / "files");
    fs::create_directory_symlink(place.root / "sentinel", trash / "files/link-to-sentinel");
    place.file("data/Trash/files/project/node_modules/dep/index.js");
    place.file("data/Trash/files/readonly/sub/file");
    fs::permissions(trash / "files/readonly/sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(trash / "files/readonly", fs::perms::owner_read | fs::perms::owner_exec);
    place.file("data/Trash/info/project.trashinfo");
    place.file("data/Trash/directorysizes");

    FreedesktopTrash bin(trash, place.mountinfo({}));
    EXPECT_EQ(bin.empty(), std::nullopt);
    EXPECT_TRUE(isEmptyFolder(trash / "files"));
    EXPECT_TRUE(isEmptyFolder(trash / "info"));
    EXPECT_FALSE(fs::exists(trash / "directorysizes"));
    EXPECT_EQ(readFile(sentinel), "precious");

    // Nothing to empty is no failure.
    EXPECT_EQ(FreedesktopTrash(place.root / "none", place.mountinfo({})).empty(), std::nullopt);
}

TEST(FreedesktopTrash, EmptiesTheTrashFoldersOfMountedVolumesThatAreOurs) {
    Place place;
    const std::string uid = std::to_string(::getuid());
    const fs::path volume = place.root / "volume";
    const fs::path other = place.root / "other";
    place.file("volume/.Trash-" + uid + "/files/a");
    place.file("volume/.Trash/" + uid + "/files/b");
    ::chmod((volume / ".Trash").c_str(), 01777);
    // A shared ".Trash" without the sticky bit is not to be trusted.
    place.file("other/.Trash/" + uid + "/files/c");
    fs::permissions(other / ".Trash", fs::perms::all);

    FreedesktopTrash bin(place.root / "home-trash", place.mountinfo({volume, other}));
    EXPECT_EQ(bin.trashFolders(),
              (std::vector<fs::path>{volume / ".Trash" / uid, volume / (".Trash-" + uid)}));
    EXPECT_EQ(bin.empty(), std::nullopt);
    EXPECT_TRUE(isEmptyFolder(volume / (".Trash-" + uid) / "files"));
    EXPECT_TRUE(isEmptyFolder(volume / ".Trash" / uid / "files"));
    EXPECT_TRUE(fs::exists(other / ".Trash" / uid / "files/c"));
}

TEST(FreedesktopTrash, MovesIntoTheHomeTrashWithARecordToRestoreFrom) {
    Place place;
    // The user's home and data folders are the test's own for the while.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("HOME", place.root.c_str(), 1);
    // A data folder that does not exist yet: the trash is made in it, and nothing lands in
    // the working folder instead.
    ::setenv("XDG_DATA_HOME", (place.root / "data").c_str(), 1);
    place.file("work/cache/blob");
    const fs::path cwd = fs::current_path();
    fs::current_path(place.root / "work");

    FreedesktopTrash bin;
    EXPECT_TRUE(bin.moveToTrash(place.root / "work/cache"));
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(place.root / "work/cache"));
    EXPECT_FALSE(fs::exists(place.root / "work/files"));
    EXPECT_TRUE(fs::exists(place.root / "data/Trash/files/cache/blob"));
    auto info = readFile(place.root / "data/Trash/info/cache.trashinfo");
    ASSERT_TRUE(info);
    EXPECT_NE(info->find("Path=" + (place.root / "work/cache").string()), std::string::npos);
    EXPECT_FALSE(bin.moveToTrash(place.root / "work/missing"));

    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

TEST(FreedesktopTrash, KnowsMountPoints) {
    Place place;
    fs::create_directories(place.root / "folder");
    fs::create_directory_symlink("/", place.root / "link-to-root");
    FreedesktopTrash bin(place.root / "Trash", place.mountinfo({}));
    EXPECT_TRUE(bin.isMountPoint("/"));
    EXPECT_TRUE(bin.isMountPoint("/proc"));
    EXPECT_FALSE(bin.isMountPoint(place.root / "folder"));
    EXPECT_FALSE(bin.isMountPoint(place.root / "link-to-root"));
    EXPECT_FALSE(bin.isMountPoint(place.root / "missing"));
}
