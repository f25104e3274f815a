/*
 * Checks how an executable is traced back to the desktop entry that launches it, and how names are
 * read from an app bundle's Info.json. AppTree builds a throwaway tree of data folders and
 * programs under the temp folder. The lookup tests write their entries or bundles there first,
 * then call apps() for an object that is given only these folders, and compare its answers with
 * tables.
 */
#include "platform/LinuxInstalledApps.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// Two data folders (the user's first), a bin folder on the search path, and some programs.
struct AppTree {
    fs::path root;
    AppTree() {
        // The process id keeps test processes that run at the same time apart; the removal clears
        // what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("vellicor-apps-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"user/applications", "system/applications/kde", "bin", "opt/editor"})
            fs::create_directories(root / d);
        program("bin/gimp-2.10");
        fs::create_symlink(root / "bin/gimp-2.10", root / "bin/gimp"); // an alternatives link
        program("opt/editor/editor");
        program("bin/python3");
        program("bin/konsole");
        program("bin/tryme");
    }
    ~AppTree() { fs::remove_all(root); }
    // A file made by ofstream has no execute permission, so it is added here to make the script a
    // program that can be run.
    void program(const std::string& rel) const {
        std::ofstream(root / rel) << "#!/bin/sh\n";
        fs::permissions(root / rel, fs::perms::owner_all);
    }
    void entry(const std::string& rel, const std::string& body) const {
        std::ofstream(root / rel) << body;
    }
    LinuxInstalledApps apps() const {
        return LinuxInstalledApps({root / "user", root / "system"}, {root / "bin"});
    }
};

} // namespace

TEST(LinuxInstalledApps, ExecProgramTable) {
    struct Case {
        std::string exec;
        std::optional<std::string> program;
    };
    // Field codes such as %U and the arguments are dropped, quotes keep a path with blanks whole,
    // and env is skipped along with its assignments: the fourth case gives /opt/editor/editor, not
    // env.
    const Case cases[] = {
        {"gimp %U", "gimp"},
        {"/opt/editor/editor --new-window %F", "/opt/editor/editor"},
        {"\"/opt/My App/app\" --flag=1", "/opt/My App/app"},
        {"env GDK_BACKEND=x11 /opt/editor/editor %u", "/opt/editor/editor"},
        // Not the app's own program: an interpreter with a script, a shell, a launcher.
        {"python3 /usr/share/tool/tool.py", std::nullopt},
        {"sh -c \"echo hi\"", std::nullopt},
        {"flatpak run --branch=stable org.example.App", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(execProgram(c.exec), c.program);
    }
}

TEST(LinuxInstalledApps, FindsTheEntryThatLaunchesAnExecutable) {
    AppTree t;
    // Two traps in one entry: Name[de] must not replace the plain Name, and the Exec of the action
    // group must not replace the one in [Desktop Entry].
    t.entry("system/applications/gimp.desktop",
            "[Desktop Entry]\nType=Application\nName=GNU Image Manipulation Program\n"
            "Name[de]=GIMP\nExec=gimp %U\n[Desktop Action new]\nExec=other\n");
    t.entry("system/applications/editor.desktop",
            "[Desktop Entry]\nType=Application\nName=Editor\nExec=" +
                (t.root / "opt/editor/editor").string() + " --new-window %F\n");
    t.entry("system/applications/tool.desktop",
            "[Desktop Entry]\nType=Application\nName=Tool\nExec=python3 /usr/share/tool.py\n");
    t.entry("system/applications/kde/konsole.desktop",
            "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");
    // Exec starts a shell, which is not the app's own program, so the match with bin/tryme has to
    // come from TryExec.
    t.entry("system/applications/try.desktop",
            "[Desktop Entry]\nType=Application\nName=Try\nTryExec=tryme\nExec=sh -c \"tryme x\"\n");
    // The user's entry of the same id hides the system's.
    t.entry("system/applications/hidden.desktop",
            "[Desktop Entry]\nType=Application\nName=Hidden\nExec=konsole --x\n");
    t.entry("user/applications/hidden.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    t.entry("system/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nExec=gimp\n");
    // A program that runs in a terminal: its entry is found by id, never by the program.
    t.entry("system/applications/python3.desktop",
            "[Desktop Entry]\nType=Application\nName=Python\nExec=python3\nTerminal=true\n");
    auto apps = t.apps();

    struct Case {
        fs::path executable;
        std::optional<std::string> id;
        std::string name;
    };
    // Both gimp paths lead to one entry because the link and its target are the same program:
    // Exec=gimp is found as bin/gimp, which resolves to bin/gimp-2.10.
    const Case cases[] = {
        {t.root / "bin/gimp", "gimp.desktop", "GNU Image Manipulation Program"},
        {t.root / "bin/gimp-2.10", "gimp.desktop", "GNU Image Manipulation Program"},
        {t.root / "opt/editor/editor", "editor.desktop", "Editor"},
        {t.root / "bin/konsole", "kde-konsole.desktop", "Konsole"},
        {t.root / "bin/tryme", "try.desktop", "Try"},
        {t.root / "bin/python3", std::nullopt, ""},
        {"/usr/bin/unknown", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        auto entry = apps.entryLaunching(c.executable.string());
        ASSERT_EQ(entry.has_value(), c.id.has_value());
        if (!entry) continue;
        EXPECT_EQ(entry->id, *c.id);
        EXPECT_EQ(entry->name, c.name);
    }
    // The id of an entry in a subfolder joins folder and file name with a dash, so
    // kde/konsole.desktop becomes kde-konsole.desktop; the lookup also takes it without the
    // suffix.
    auto konsole = apps.entryWithId("kde-konsole");
    ASSERT_TRUE(konsole);
    EXPECT_EQ(konsole->file, (t.root / "system/applications/kde/konsole.desktop").string());
    EXPECT_TRUE(apps.entryWithId("python3"));
    // Hidden=true in the user's copy removes the entry altogether instead of letting the system's
    // one show through; link is rejected for its Type.
    EXPECT_FALSE(apps.entryWithId("hidden"));
    EXPECT_FALSE(apps.entryWithId("link"));
}

TEST(LinuxInstalledApps, BundleFactsFromInfoJson) {
    AppTree t;
    fs::create_directories(t.root / "Apps/Named.app");
    std::ofstream(t.root / "Apps/Named.app/Info.json")
        << R"({"CFBundleName": "Named", "CFBundleDisplayName": 7, "CFBundleIdentifier": "dev.x.Named"})";
    // A folder without Info.json still counts as a bundle, with no facts, while a missing folder
    // gives no result at all.
    fs::create_directories(t.root / "Apps/Bare.app");
    auto apps = t.apps();

    auto named = apps.bundleFacts((t.root / "Apps/Named.app").string());
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, "Named");
    EXPECT_FALSE(named->displayName); // not a text
    EXPECT_EQ(named->identifier, "dev.x.Named");

    auto bare = apps.bundleFacts((t.root / "Apps/Bare.app").string());
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->name || bare->displayName || bare->identifier);

    EXPECT_FALSE(apps.bundleFacts((t.root / "Apps/Missing.app").string()));
}
