/*
 * Checks moving folders to the trash and emptying it, on real files below a temporary root that
 * stands in for home, volumes and trash. A Place lays out the files and a made-up mount table, a
 * FreedesktopTrash is pointed at them, and the tests then look at what was moved, recorded,
 * deleted or left alone. Files with the text "precious" mark what must survive. Tests that need
 * real mounts run their work in a child process with a mount namespace of its own and hand the
 * outcome back as text, and they are skipped where mounting is not permitted.
 */
#include "platform/FreedesktopTrash.h"

#include "model/ReadFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// The folder a test works in, cleared both before and after. The name depends on the process id
// alone, so two Places must not be alive in one process at the same time: the second would wipe
// the first.
struct Place {
    fs::path root = fs::temp_directory_path() / ("vellicor-trash-" + std::to_string(::getpid()));
    Place() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // A test may leave folders without write permission, whose contents could not be deleted. Each
    // real folder therefore gets the owner's rights back when the walk reaches it, before the walk
    // steps into it. Links are passed over, as changing the mode would act on their target. Errors
    // go into `ec` because a destructor must not throw.
    ~Place() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory() && !it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    // Makes the folders on the way as well, so a single call lays out a whole branch. A file
    // already there is overwritten.
    fs::path file(const fs::path& relative, const std::string& text = "x") const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
        return root / relative;
    }
    // A mountinfo naming `mounts` as mounted file systems of type ext4.
    fs::path mountinfo(const std::vector<fs::path>& mounts) const {
        // The first mount gets the line "20 1 8:1 / <path> rw - ext4 /dev/sda1 rw", the next one
        // starts with 21. Without mounts the file is empty, so no volume is found through it.
        std::string text;
        int id = 20;
        for (const auto& m : mounts)
            text += std::to_string(id++) + " 1 8:1 / " + m.string() + " rw - ext4 /dev/sda1 rw\n";
        return file("mountinfo", text);
    }
};

std::vector<std::string> listFolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// False for a folder that is gone, so the tests using it also check that the folder itself
// outlives the emptying.
bool isEmptyFolder(const fs::path& path) {
    return fs::is_directory(path) && fs::is_empty(path);
}

// Runs `work` in a child process with mounts of its own, so that the bind mounts it makes go
// with it whatever happens. What `work` returns comes back; none when this machine does not
// let the test mount.
constexpr int notPermitted = 77;
// `work` returns text instead of using the test macros, because a failure noted in the child's
// memory would not reach the parent's test result.
std::optional<std::string> inOwnMounts(const std::function<std::string()>& work) {
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        // A new namespace can still share mount events with the one it was copied from. Making the
        // whole tree private keeps the binds from spreading back to the machine.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(notPermitted); // no mount namespace for us here
        const std::string out = work();
        // The child leaves through _exit, so the Place it inherited is not destroyed there and the
        // parent's files stay for the checks.
        const bool written = ::write(ends[1], out.data(), out.size()) == ssize_t(out.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    std::string out;
    char buffer[4096];
    // Reads until the end of the pipe, which comes only once no write end is open; hence the close
    // just above. Reading comes before waiting, or a child with more text than the pipe holds
    // would block while the parent waits for it to end.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, size_t(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit code 77 comes from a refused namespace or a refused bind and means skip; another code
    // but 0 fails the test.
    if (WIFEXITED(status) && WEXITSTATUS(status) == notPermitted) return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
    return out;
}

// Binds `from` at `to` (inside `inOwnMounts`); a refusal ends the child as not permitted, any
// other failure as a failure of the test.
void bind(const fs::path& from, const fs::path& to) {
    if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
        ::_exit(errno == EPERM || errno == EACCES ? notPermitted : 1);
}

// A line feed at the very end adds no empty line, so a record of three lines gives three entries.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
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
    // Without write permission on a folder an ordinary user cannot delete its entries, so the
    // emptying has to change the mode first. Both levels are closed to check that this happens on
    // the way down too.
    fs::permissions(trash / "files/readonly/sub", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(trash / "files/readonly", fs::perms::owner_read | fs::perms::owner_exec);
    place.file("data/Trash/info/project.trashinfo");
    place.file("data/Trash/directorysizes");

    FreedesktopTrash bin(trash, place.mountinfo({}));
    // The result is a message about what stayed behind; none means success.
    EXPECT_EQ(bin.empty(), std::nullopt);
    EXPECT_TRUE(isEmptyFolder(trash / "files"));
    EXPECT_TRUE(isEmptyFolder(trash / "info"));
    // This file sits next to the two folders and would describe contents that are gone.
    EXPECT_FALSE(fs::exists(trash / "directorysizes"));
    EXPECT_EQ(readFile(sentinel), "precious");

    // Nothing to empty is no failure.
    EXPECT_EQ(FreedesktopTrash(place.root / "none", place.mountinfo({})).empty(), std::nullopt);
}

TEST(FreedesktopTrash, EmptiesTheTrashFoldersOfMountedVolumesThatAreOurs) {
    Place place;
    // A volume's trash carries the user's id in its path, either as .Trash/<uid> or as
    // .Trash-<uid>. The first volume has both forms.
    const std::string uid = std::to_string(::getuid());
    const fs::path volume = place.root / "volume";
    const fs::path other = place.root / "other";
    place.file("volume/.Trash-" + uid + "/files/a");
    place.file("volume/.Trash/" + uid + "/files/b");
    ::chmod((volume / ".Trash").c_str(), 01777);
    // A shared ".Trash" without the sticky bit is not to be trusted.
    place.file("other/.Trash/" + uid + "/files/c");
    // Gives 0777, while the first volume's folder has 01777: the sticky bit is the one difference
    // that decides here.
    fs::permissions(other / ".Trash", fs::perms::all);

    FreedesktopTrash bin(place.root / "home-trash", place.mountinfo({volume, other}));
    // The shared form comes before the private one, and the folder on the other volume is left out
    // altogether.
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
    // An unset variable is kept apart from an empty one, so that it can be unset again afterwards.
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
    // The entry's parent becomes the working folder, so that a trash path wrongly taken as
    // relative would show up as work/files, which is checked below.
    fs::current_path(place.root / "work");

    // Gets no paths, so the place of the trash has to come from the environment; the variables
    // must be set before this.
    FreedesktopTrash bin;
    EXPECT_TRUE(bin.moveToTrash(place.root, place.root / "work/cache"));
    // Goes back before the Place removes the tree that holds the working folder.
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(place.root / "work/cache"));
    EXPECT_FALSE(fs::exists(place.root / "work/files"));
    EXPECT_TRUE(fs::exists(place.root / "data/Trash/files/cache/blob"));
    auto info = readFile(place.root / "data/Trash/info/cache.trashinfo");
    ASSERT_TRUE(info);
    // The record holds the full path the folder came from, while the trash holds it under its bare
    // name.
    EXPECT_NE(info->find("Path=" + (place.root / "work/cache").string()), std::string::npos);
    EXPECT_FALSE(bin.moveToTrash(place.root, place.root / "work/missing"));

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
    // The mount table given here is empty, yet "/" and "/proc" are still recognised: the answer
    // does not depend on that file.
    FreedesktopTrash bin(place.root / "Trash", place.mountinfo({}));
    EXPECT_TRUE(bin.isMountPoint("/"));
    EXPECT_TRUE(bin.isMountPoint("/proc"));
    EXPECT_FALSE(bin.isMountPoint(place.root / "folder"));
    // The link leads to a mount point but is not one itself.
    EXPECT_FALSE(bin.isMountPoint(place.root / "link-to-root"));
    EXPECT_FALSE(bin.isMountPoint(place.root / "missing"));
}

TEST(FreedesktopTrash, EmptyingNeverEntersAFolderBoundInsideTheTrash) {
    Place place;
    const fs::path trash = place.root / "data/Trash";
    // A folder of the same file system: its device number is the trash's own.
    const auto kept = place.file("elsewhere/keep.txt", "precious");
    place.file("data/Trash/files/old/a");
    place.file("data/Trash/info/old.trashinfo");
    fs::create_directories(trash / "files/bound");
    // The first emptying meets one mount, the second meets three. The two messages are joined by a
    // line feed and taken apart again below.
    const auto messages = inOwnMounts([&] {
        FreedesktopTrash bin(trash, place.mountinfo({}));
        bind(place.root / "elsewhere", trash / "files/bound");
        // The bind is missing from the given mount table and shares the device number, so neither
        // of the two can give it away.
        std::string out = bin.empty().value_or("(emptied)") + "\n";
        // More than the message names: the rest are counted.
        for (const char* name : {"bound.2", "bound.3"}) {
            fs::create_directories(trash / "files" / name);
            bind(place.root / "elsewhere", trash / "files" / name);
        }
        return out + bin.empty().value_or("(emptied)");
    });
    if (!messages) GTEST_SKIP() << "this machine does not let the test bind-mount";
    // The parent does not see the child's mounts but shares its files, so a deletion through the
    // bind would show here.
    EXPECT_EQ(readFile(kept), "precious");
    EXPECT_FALSE(fs::exists(trash / "files/old"));
    // The records are cleared even though a folder in "files" could not be.
    EXPECT_TRUE(isEmptyFolder(trash / "info"));
    const auto lines = linesOf(*messages);
    ASSERT_EQ(lines.size(), 2u) << *messages;
    EXPECT_EQ(lines[0], "Couldn't empty the Trash. Not removed: " +
                            (trash / "files/bound").string() + " (a mounted file system).");
    // The order in which the folders are met is not fixed, so just the start and the end are
    // compared. Of three mounts one is counted as "1 more", which leaves two named.
    EXPECT_TRUE(lines[1].starts_with("Couldn't empty the Trash. Not removed: " + trash.string()))
        << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" (a mounted file system) and 1 more.")) << lines[1];
}

TEST(FreedesktopTrash, MovingLeavesAMountedFolderAndUsesTheTrashOfAVolumeOnTheWay) {
    Place place;
    const fs::path home = place.root / "home";
    const fs::path trash = home / ".local/share/Trash";
    const auto kept = place.file("elsewhere/keep.txt", "precious");
    fs::create_directories(home / "Projects/bound");
    place.file("disk/app/node_modules/dep/index.js");
    fs::create_directories(home / "Disk");
    const auto answers = inOwnMounts([&] {
        bind(place.root / "elsewhere", home / "Projects/bound");
        // From here on the same files are reached by two paths: home/Disk/app in the child is
        // disk/app for the parent.
        bind(place.root / "disk", home / "Disk");
        FreedesktopTrash bin(trash, place.mountinfo({}));
        // The mounted folder itself has to stay, whereas a folder inside a mount may go.
        std::string out = bin.moveToTrash(home, home / "Projects/bound") ? "moved" : "kept";
        out += bin.moveToTrash(home, home / "Disk/app/node_modules") ? " moved" : " kept";
        return out;
    });
    if (!answers) GTEST_SKIP() << "this machine does not let the test bind-mount";
    EXPECT_EQ(*answers, "kept moved");
    EXPECT_EQ(readFile(kept), "precious");
    // A rename cannot leave its mount: the folder went to that volume's own trash.
    const fs::path volumeTrash = place.root / "disk" / (".Trash-" + std::to_string(::getuid()));
    EXPECT_TRUE(fs::exists(volumeTrash / "files/node_modules/dep/index.js"));
    const auto info = readFile(volumeTrash / "info/node_modules.trashinfo");
    ASSERT_TRUE(info);
    // Records the path as it was given, through the mount, not the folder behind it. Index 1 is
    // the line after the heading.
    EXPECT_EQ(linesOf(*info)[1], "Path=" + (home / "Disk/app/node_modules").string());
}

TEST(FreedesktopTrash, RecordsEveryNameByItsBytesAndMovesThatVeryEntry) {
    struct Case {
        const char* what;
        std::string name;
        std::string recorded; // how the record's Path ends
    };
    // Bytes outside the plain set become a percent sign and two hex digits: the line feed 0x0A
    // gives %0A, the blank %20, the percent sign %25, and the two bytes of the accented letter
    // %C3%A9. The name in the trash keeps its raw bytes.
    const Case cases[] = {
        {"a newline", "a\nb", "a%0Ab"},
        {"a byte that is not UTF-8", "bad\xff", "bad%FF"},
        {"UTF-8, a blank and a percent sign", "caf\xc3\xa9 50%", "caf%C3%A9%2050%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        const fs::path home = place.root / "home";
        const fs::path trash = place.root / "data/Trash";
        place.file("home/work/" + c.name + "/blob", "mine");
        // What "bad\xff" reads as once decoded to text: a folder of its own, never touched.
        const auto lookalike = place.file("home/work/bad\xEF\xBF\xBD/blob", "other");
        FreedesktopTrash bin(trash, place.mountinfo({}));
        ASSERT_TRUE(bin.moveToTrash(home, home / "work" / c.name));
        EXPECT_FALSE(fs::exists(home / "work" / c.name));
        EXPECT_EQ(readFile(trash / "files" / c.name / "blob"), "mine");
        EXPECT_EQ(readFile(lookalike), "other");
        const auto info = readFile(trash / "info" / (c.name + ".trashinfo"));
        ASSERT_TRUE(info);
        const auto lines = linesOf(*info);
        // A newline written as it is would split the Path and give a fourth line.
        ASSERT_EQ(lines.size(), 3u) << *info;
        EXPECT_EQ(lines[0], "[Trash Info]");
        EXPECT_EQ(lines[1], "Path=" + (home / "work").string() + "/" + c.recorded);
        EXPECT_TRUE(lines[2].starts_with("DeletionDate=")) << lines[2];
        // The time of the move is not known to the test, so just the length is compared: 13
        // characters of key and 19 of date and time.
        EXPECT_EQ(lines[2].size(), std::string("DeletionDate=2026-03-12T10:00:00").size());
    }
}

TEST(FreedesktopTrash, ASecondEntryOfTheSameNameGetsANameOfItsOwn) {
    Place place;
    const fs::path home = place.root / "home";
    const fs::path trash = place.root / "data/Trash";
    FreedesktopTrash bin(trash, place.mountinfo({}));
    place.file("home/a/cache/one");
    place.file("home/b/cache/two");
    ASSERT_TRUE(bin.moveToTrash(home, home / "a/cache"));
    // "cache" is taken by now, so the number 2 is added to the name.
    ASSERT_TRUE(bin.moveToTrash(home, home / "b/cache"));
    EXPECT_TRUE(fs::exists(trash / "files/cache/one"));
    EXPECT_TRUE(fs::exists(trash / "files/cache.2/two"));
    // The record has to carry the same number as the folder, since the shared name is what ties
    // the two together.
    const auto info = readFile(trash / "info/cache.2.trashinfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(linesOf(*info)[1], "Path=" + (home / "b/cache").string());
}

TEST(FreedesktopTrash, MovesOnlyWhatIsReachedThroughRealFoldersOfTheRoot) {
    struct Case {
        const char* what;
        std::string path; // below the root
    };
    // The first and third path both lead to the existing outside/node_modules, so they are refused
    // for the way they take and not because nothing is there.
    const Case cases[] = {
        {"a link on the way", "Projects/linked/node_modules"},
        {"a link as the entry", "Projects/link-entry"},
        {"a path that leaves the root", "Projects/../../outside/node_modules"},
        {"the root itself", "."},
        {"an entry that is not there", "Projects/missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so a move wrongly done in one case cannot disturb the next.
        Place place;
        const fs::path home = place.root / "home";
        const auto outside = place.file("outside/node_modules/keep", "precious");
        fs::create_directories(home / "Projects");
        fs::create_directory_symlink(place.root / "outside", home / "Projects/linked");
        fs::create_directory_symlink(place.root / "outside", home / "Projects/link-entry");
        FreedesktopTrash bin(place.root / "data/Trash", place.mountinfo({}));
        EXPECT_FALSE(bin.moveToTrash(home, home / c.path));
        EXPECT_EQ(readFile(outside), "precious");
        // Holds for all the cases: a refused link is neither moved nor replaced.
        EXPECT_TRUE(fs::is_symlink(home / "Projects/link-entry"));
        EXPECT_FALSE(fs::exists(place.root / "data/Trash/files/node_modules"));
    }
}

TEST(FreedesktopTrash, ATrashThatIsALinkOrNotOursIsRefusedAndSaidSo) {
    struct Case {
        const char* what;
        std::function<bool(const Place&, const fs::path& trash)> lay; // false: not here
        std::string named; // what the emptying names as not the user's
    };
    // The links lead into "elsewhere", which has "files" and "info" of its own. Following one
    // would therefore work, and it would put or delete files there.
    const Case cases[] = {
        {"the Trash is a link",
         [](const Place& p, const fs::path& trash) {
             fs::create_directories(trash.parent_path());
             fs::create_directory_symlink(p.root / "elsewhere", trash);
             return true;
         },
         ""},
        {"its files folder is a link",
         [](const Place& p, const fs::path& trash) {
             fs::create_directories(trash / "info");
             fs::create_directory_symlink(p.root / "elsewhere/files", trash / "files");
             return true;
         },
         "/files"},
        {"its info folder is a link",
         [](const Place& p, const fs::path& trash) {
             fs::create_directories(trash / "files");
             fs::create_directory_symlink(p.root / "elsewhere/info", trash / "info");
             return true;
         },
         "/info"},
        {"the Trash is another user's",
         [](const Place&, const fs::path& trash) {
             fs::create_directories(trash / "files");
             fs::create_directories(trash / "info");
             // Only root may give a folder away.
             return ::chown(trash.c_str(), ::getuid() + 1, ::getgid()) == 0;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place place;
        const fs::path home = place.root / "home";
        const fs::path trash = home / ".local/share/Trash";
        const auto kept = place.file("elsewhere/files/kept", "precious");
        place.file("elsewhere/info/kept.trashinfo", "[Trash Info]\n");
        place.file("home/.cache/pip/wheel");
        // Giving the folder to another user fails without the rights of root, and the case is then
        // passed over.
        if (!c.lay(place, trash)) continue;
        FreedesktopTrash bin(trash, place.mountinfo({}));
        EXPECT_FALSE(bin.moveToTrash(home, home / ".cache/pip"));
        EXPECT_TRUE(fs::exists(home / ".cache/pip/wheel"));
        // Just the file laid there before: the refused move put nothing behind the link.
        EXPECT_EQ(listFolderNames(place.root / "elsewhere/files"),
                  std::vector<std::string>{"kept"});
        const auto message = bin.empty();
        ASSERT_TRUE(message);
        // For the second case this looks for "<trash>/files (not a folder of yours)". An empty
        // `named` stands for the trash folder itself.
        EXPECT_NE(message->find((trash.string() + c.named) + " (not a folder of yours)"),
                  std::string::npos)
            << *message;
        EXPECT_EQ(readFile(kept), "precious");
    }
}
