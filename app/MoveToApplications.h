#pragma once

// Where the app runs from, and the offer to install it. A bundle folder under /opt or
// ~/Applications is installed; so is a program with no bundle folder around it (a build
// tree), which has nothing to move. Any other bundle (on a removable disk, in an AppImage's
// mount, in the downloads folder) is offered a move to ~/Applications/Vellicor: the folder is
// copied there, replacing an older install (its running copy is asked to quit and waited for,
// then its folder goes to the Trash), and the copy there is started. This copy quits only once
// the new one has really started, which it tells by taking over the single-instance line; if
// it does not start, this copy says so and runs on.

#include "platform/AppBundle.h"
#include "platform/BundleInstaller.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QEventLoop;

namespace vellicor {

// True for a bundle under /opt/ or HOME/Applications/ (links resolved), and for a program
// without a bundle folder.
bool isInApplicationsFolder(const AppBundle& bundle, const std::string& home);

// True for a bundle on a mounted removable disk (/media/, /run/media/) or inside an AppImage's
// mount (/tmp/.mount_…); it chooses the offer's explanation.
bool isRunningFromDiskImage(const AppBundle& bundle);

// Where the move puts the bundle: HOME/Applications/Vellicor.
std::filesystem::path applicationsDestination(const std::string& home);

class MoveToApplications {
public:
    struct Prompts {
        // Shows the offer; true when the user chose "Move to Applications".
        std::function<bool(const std::string& message, const std::string& informative)> offer;
        // Shows a failure; returns once the user has dismissed it.
        std::function<void(const std::string& message, const std::string& informative)> failure;
    };

    struct Parts {
        AppBundle bundle;
        std::string home;
        BundleInstaller& installer;
        Prompts prompts;                               // none given: the app's alerts
        std::function<void(const std::string&)> eject; // ejects a mount point; may be none
        std::function<void()> quit;                    // ends this copy
        std::chrono::milliseconds startLimit = std::chrono::seconds(20);
        std::chrono::milliseconds quitWait = std::chrono::seconds(5); // for an old copy
    };

    explicit MoveToApplications(Parts parts);

    // Makes the offer and, when accepted, the move. True when the new copy has started and this
    // one is quitting; false when the app goes on from where it is.
    bool offer();

    // Called when a later copy took over the single-instance line. While the move waits for
    // its copy, that is the new copy's sign of life: this copy ejects the disk it ran from and
    // quits. True when a move was waiting.
    bool newCopyStarted();

    // Ejects the removable disk the old bundle lies on (failures ignored), then quits.
    void ejectDiskImageAndQuit(const std::filesystem::path& oldBundle);

    // The app's own alerts, with its icon and plain text.
    static Prompts alerts();

private:
    bool fail(const std::string& error);

    Parts parts_;
    QEventLoop* waiting_ = nullptr;
    bool started_ = false;
};

} // namespace vellicor
