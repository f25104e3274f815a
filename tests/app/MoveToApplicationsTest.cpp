/*
 * Checks when the app offers to move itself into the Applications folder and what that move does.
 * The first tests judge a bundle's path: whether it counts as installed, whether it lies on a disk
 * image, and how links are resolved. The others run whole offers against a fake installer that
 * records its steps, with callbacks that record prompts, ejects and quits. An accepted offer runs
 * quit, trash, copy and start in that order, then waits until the new copy reports itself; only
 * then does the running app quit. A failure on the way shows an alert and leaves the app running.
 */
#include "app/MoveToApplications.h"

#include "fakes/FakeBundleInstaller.h"

#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using Steps = std::vector<std::string>;

namespace {

// The program always lies directly inside the bundle folder, which is why the started path later
// ends in Vellicor/vellicor.
AppBundle bundleIn(const std::string& folder) {
    return {.program = folder + "/vellicor", .folder = folder};
}

} // namespace

TEST(LaunchLocation, InstallPlacesAndDiskImages) {
    struct Case {
        AppBundle bundle;
        bool installed;
        bool diskImage;
    };
    // Folders are matched by whole path components, at any depth below. "/home/u/ApplicationsOld"
    // and "/optional" begin with the same letters as real install places and must not count.
    const Case cases[] = {
        {bundleIn("/opt/Vellicor"), true, false},
        {bundleIn("/home/u/Applications/Vellicor"), true, false},
        {bundleIn("/home/u/Applications/Tools/Vellicor"), true, false},
        {bundleIn("/home/u/Downloads/Vellicor"), false, false},
        {bundleIn("/home/u/ApplicationsOld/Vellicor"), false, false},
        {bundleIn("/optional/Vellicor"), false, false},
        {bundleIn("/media/u/Disk/Vellicor"), false, true},
        {bundleIn("/run/media/u/Disk/Vellicor"), false, true},
        {bundleIn("/tmp/.mount_VellicXyz12/Vellicor"), false, true},
        // A build tree: no bundle folder, nothing to move.
        {{.program = "/src/vellicor/build/app/vellicor"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.program);
        EXPECT_EQ(isInApplicationsFolder(c.bundle, "/home/u"), c.installed);
        EXPECT_EQ(isRunningFromDiskImage(c.bundle), c.diskImage);
    }
}

TEST(LaunchLocation, ABundleReachedThroughALinkCountsWhereItReallyLies) {
    // mkdtemp overwrites the X characters in place, so it needs this writable string, and top
    // holds the real folder name afterwards.
    std::string top = (fs::temp_directory_path() / "vellicor-place-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(top.data()));
    const fs::path realHome = fs::path(top) / "real-home";
    fs::create_directories(realHome / "Applications" / "Vellicor");
    fs::create_directories(fs::path(top) / "Downloads");
    fs::create_symlink(realHome, fs::path(top) / "home");
    fs::create_symlink(realHome / "Applications" / "Vellicor",
                       fs::path(top) / "Downloads" / "Vellicor");

    // Started through the Downloads link, with HOME naming the home by its link.
    const std::string linkedHome = (fs::path(top) / "home").string();
    // Both sides have to be resolved. The bundle leads to real-home/Applications/Vellicor and the
    // linked home to real-home, so they match; comparing the paths as written would place the
    // bundle in Downloads.
    EXPECT_TRUE(isInApplicationsFolder(bundleIn(top + "/Downloads/Vellicor"), linkedHome));
    // The Downloads folder itself is no link, so having an installed bundle linked inside it does
    // not make it an install place.
    EXPECT_FALSE(isInApplicationsFolder(bundleIn(top + "/Downloads"), linkedHome));
    fs::remove_all(top);
}

// Holds the fake installer and the records that the callbacks write to. The callbacks capture the
// fixture, and move is declared last so that it is destroyed before the things it refers to.
class MoveOffer : public ::testing::Test {
protected:
    FakeBundleInstaller installer;
    std::vector<std::string> offers;   // informative texts of the offers shown
    std::vector<std::string> failures; // message, then informative text
    bool accept = true;
    std::vector<std::string> ejected;
    int quits = 0;
    std::unique_ptr<MoveToApplications> move;

    // Replaces only the object under test. The installer and the records carry over from an
    // earlier call, so a test that calls this repeatedly sees them add up unless it clears them.
    void make(const std::string& folder) {
        move = std::make_unique<MoveToApplications>(MoveToApplications::Parts{
            .bundle = bundleIn(folder),
            .home = "/home/u",
            .installer = installer,
            .prompts = {.offer =
                            [this](const std::string& message, const std::string& informative) {
                                EXPECT_EQ(message, "Move Vellicor to your Applications folder?");
                                offers.push_back(informative);
                                return accept;
                            },
                        .failure =
                            [this](const std::string& message, const std::string& informative) {
                                failures.push_back(message);
                                failures.push_back(informative);
                            }},
            .eject = [this](const std::string& mount) { ejected.push_back(mount); },
            .quit = [this] { ++quits; },
            .startLimit = std::chrono::seconds(5),
        });
    }

    // The new copy takes the line over a moment after it is started.
    void newCopyTakesOver() {
        // The report arrives 20 ms after the start step, through a timer, so offer() has to keep
        // the event loop running while it waits. The limit of five seconds leaves ample room.
        installer.onStart = [this] { QTimer::singleShot(20, [this] { move->newCopyStarted(); }); };
    }
};

TEST_F(MoveOffer, NotNowChangesNothingAndTheTextFitsWhereItRunsFrom) {
    accept = false;
    make("/home/u/Downloads/Vellicor");
    // False means that the app should carry on as usual, whether the user declined or the move
    // failed.
    EXPECT_FALSE(move->offer());
    make("/media/u/Disk/Vellicor");
    EXPECT_FALSE(move->offer());
    EXPECT_EQ(offers, (std::vector<std::string>{
                          "Vellicor works best from Applications: open at login, the tavry "
                          "command and the MCP server all depend on it.",
                          "Vellicor is running from the disk image. Open at login, the tavry "
                          "command and the MCP server only work when it runs from Applications.",
                      }));
    EXPECT_TRUE(installer.steps.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(MoveOffer, ReplacesAnOlderInstallThenQuitsOnceTheNewCopyHasStarted) {
    // An install already at the destination adds the quit and trash steps. The old copy is asked
    // to quit before its folder goes, and the folder goes before the new copy is written to the
    // same path.
    installer.existing.insert("/home/u/Applications/Vellicor");
    installer.mountPoint = "/media/u/Disk";
    newCopyTakesOver();
    make("/media/u/Disk/Vellicor");
    EXPECT_TRUE(move->offer());
    EXPECT_EQ(installer.steps, (Steps{
                                   "quit /home/u/Applications/Vellicor",
                                   "trash /home/u/Applications/Vellicor",
                                   "copy /media/u/Disk/Vellicor /home/u/Applications/Vellicor",
                                   "start /home/u/Applications/Vellicor/vellicor",
                               }));
    EXPECT_EQ(ejected, Steps{"/media/u/Disk"});
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(failures.empty());
    // Once the move is over, a later take-over is an ordinary one.
    EXPECT_FALSE(move->newCopyStarted());
}

TEST_F(MoveOffer, FromOutsideARemovableDiskNothingIsEjected) {
    // The bundle lies on the root file system, which must not be ejected.
    installer.mountPoint = "/";
    newCopyTakesOver();
    make("/home/u/Downloads/Vellicor");
    EXPECT_TRUE(move->offer());
    // With nothing at the destination the first step is already the copy; there is nothing to quit
    // or trash.
    EXPECT_EQ(installer.steps.front(),
              "copy /home/u/Downloads/Vellicor /home/u/Applications/Vellicor");
    EXPECT_TRUE(ejected.empty());
    EXPECT_EQ(quits, 1);
}

TEST_F(MoveOffer, AFailedStepShowsTheAlertAndTheAppRunsOn) {
    const std::string advice =
        "Drag Vellicor into the Applications folder yourself, then open it from there.\n\n";
    struct Case {
        std::string failing;
        std::string error;
        // The failing step is recorded as well: trash is the second step after quit, copy the
        // third and start the fourth. A larger count would mean that the move went on after a
        // failure.
        std::size_t stepsTaken;
    };
    const Case cases[] = {
        {"trash", "Permission denied", 2},
        {"copy", "No space left on device", 3},
        {"start", "Exec format error", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        // The installer is shared by the passes, so its steps and the previous error have to be
        // wiped before the next case is set up.
        installer = {};
        installer.existing.insert("/home/u/Applications/Vellicor");
        installer.errors[c.failing] = c.error;
        failures.clear();
        make("/home/u/Downloads/Vellicor");
        EXPECT_FALSE(move->offer());
        EXPECT_EQ(installer.steps.size(), c.stepsTaken);
        EXPECT_EQ(failures, (Steps{"Couldn't move Vellicor", advice + c.error}));
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(MoveOffer, ANewCopyThatEndsBeforeTakingOverLeavesThisOneRunning) {
    // The start step itself succeeds, so there is no system error to show and the alert names the
    // program's path instead.
    installer.onStart = [this] { installer.ended = true; };
    make("/home/u/Downloads/Vellicor");
    EXPECT_FALSE(move->offer());
    // Guards the index below, which would read past the end if no alert had been shown.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[1],
              "Drag Vellicor into the Applications folder yourself, then open it from there.\n\n"
              "The copy at /home/u/Applications/Vellicor/vellicor could not be opened.");
    EXPECT_EQ(quits, 0);
    // The failed move is over, so a late report is not taken as its completion.
    EXPECT_FALSE(move->newCopyStarted());
}
