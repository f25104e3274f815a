/*
 * Checks how the command-line tool is linked into a bin folder, and how an existing link is
 * recognised. The CommandLink fixture builds a throwaway bundle and bin folder on disk for each
 * test, so the installed check reads real links. Installing goes through FakeAdministrator, which
 * records each program and its arguments and hands back queued results, so the tests look at the
 * commands and not at a link on disk.
 */
#include "app/CommandLineTool.h"

#include "fakes/FakeAdministrator.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using Outcome = AdministratorResult::Outcome;

namespace {

// A bundle folder with its tools, and a folder standing in for /usr/local/bin.
class CommandLink : public ::testing::Test {
protected:
    fs::path top;
    AppBundle bundle;
    fs::path link;

    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "vellicor-link-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable string and
        // top is set only afterwards.
        ASSERT_TRUE(::mkdtemp(name.data()));
        top = name;
        // The space, quote and dollar sign would be altered if the path were ever pasted into a
        // shell line.
        const fs::path folder = top / "it's a $bundle" / "Vellicor";
        fs::create_directories(folder);
        std::ofstream(folder / "Info.json") << "{}";
        for (const char* program : {"vellicor", "tavry-cli"}) {
            std::ofstream(folder / program) << "#!/bin/sh\n";
            fs::permissions(folder / program, fs::perms::owner_all);
        }
        bundle = AppBundle::at(folder / "vellicor");
        fs::create_directories(top / "bin");
        link = top / "bin" / "tavry";
    }
    void TearDown() override { fs::remove_all(top); }

    // The lookup's result is dereferenced, so this may be called only while tavry-cli is still in
    // the bundle folder.
    std::string tool() const { return *bundle.auxiliaryExecutable("tavry-cli"); }
};

} // namespace

TEST_F(CommandLink, InstalledOnlyWhenTheLinkNamesThisBundlesTool) {
    EXPECT_FALSE(isCommandLineToolInstalled(bundle, link)) << "no link";
    std::ofstream(link) << "#!/bin/sh\n";
    EXPECT_FALSE(isCommandLineToolInstalled(bundle, link)) << "a plain file";
    fs::remove(link);
    fs::create_symlink("/opt/Vellicor/tavry-cli", link);
    EXPECT_FALSE(isCommandLineToolInstalled(bundle, link)) << "another copy's tool";
    // create_symlink fails when the name is taken, so the old entry goes first each time.
    fs::remove(link);
    fs::create_symlink(tool(), link);
    EXPECT_TRUE(isCommandLineToolInstalled(bundle, link));

    // The link's text is compared as it stands: a path to the same file by another name is
    // another copy's link.
    fs::remove(link);
    fs::create_symlink(fs::path(tool()).parent_path() / "." / "tavry-cli", link);
    EXPECT_FALSE(isCommandLineToolInstalled(bundle, link));

    // A build without the tool has nothing to link.
    fs::remove(fs::path(tool()));
    EXPECT_FALSE(isCommandLineToolInstalled(bundle, link));
}

TEST_F(CommandLink, InstallLinksWithSeparateArgumentsAndMakesAMissingFolderFirst) {
    FakeAdministrator admin;
    // No value means there is nothing to tell the user.
    EXPECT_EQ(installCommandLineTool(bundle, admin, link), std::nullopt);
    ASSERT_EQ(admin.calls.size(), 1u);
    EXPECT_EQ(admin.calls[0].program, "/usr/bin/ln");
    // The flags replace an existing link itself, even one that points to a folder, and "--" keeps
    // a path from being read as an option.
    EXPECT_EQ(admin.calls[0].arguments,
              (std::vector<std::string>{"-sfnT", "--", tool(), link.string()}));

    admin.calls.clear();
    // None of these parent folders exist yet, and ln won't make them, so mkdir -p has to run
    // first.
    const fs::path deeper = top / "usr" / "local" / "bin" / "tavry";
    EXPECT_EQ(installCommandLineTool(bundle, admin, deeper), std::nullopt);
    ASSERT_EQ(admin.calls.size(), 2u);
    EXPECT_EQ(admin.calls[0].program, "/usr/bin/mkdir");
    EXPECT_EQ(admin.calls[0].arguments,
              (std::vector<std::string>{"-p", "--", deeper.parent_path().string()}));
    EXPECT_EQ(admin.calls[1].arguments[3], deeper.string());
}

TEST_F(CommandLink, WhatTheCallerIsToldOfEachOutcome) {
    struct Case {
        const char* what;
        std::vector<AdministratorResult> results;
        fs::path link;
        std::optional<std::string> message;
        // Each case expects one call. For the missing folder this means that a failed or dismissed
        // mkdir stops the install before ln is tried.
        std::size_t calls;
    };
    const fs::path missingFolder = top / "missing" / "tavry";
    const Case cases[] = {
        {"dismissed", {{Outcome::cancelled, ""}}, link, std::nullopt, 1},
        {"refused",
         {{Outcome::failed, "Error executing command as another user: Not authorized"}},
         link,
         "Error executing command as another user: Not authorized",
         1},
        {"failed without a word",
         {{Outcome::failed, ""}},
         link,
         "Couldn't install the command.",
         1},
        {"the folder could not be made",
         {{Outcome::failed, "mkdir: cannot create directory"}},
         missingFolder,
         "mkdir: cannot create directory",
         1},
        {"the folder dismissed", {{Outcome::cancelled, ""}}, missingFolder, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAdministrator admin;
        admin.results.assign(c.results.begin(), c.results.end());
        // A dismissed prompt returns no message, the same as success, so callers can't tell the
        // two apart. A failure passes on its own text, or a general sentence when that text is
        // empty.
        EXPECT_EQ(installCommandLineTool(bundle, admin, c.link), c.message);
        EXPECT_EQ(admin.calls.size(), c.calls);
    }

    fs::remove(fs::path(tool()));
    FakeAdministrator admin;
    EXPECT_EQ(installCommandLineTool(bundle, admin, link),
              "The command-line tool isn't in this build of Vellicor.");
    // The missing tool is noticed before the administrator is asked for anything.
    EXPECT_TRUE(admin.calls.empty());
}
