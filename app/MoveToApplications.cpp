#include "app/MoveToApplications.h"

#include "ui/kit/BrandMark.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

bool startsWithAny(const std::string& path, std::initializer_list<std::string_view> prefixes) {
    for (auto prefix : prefixes)
        if (path.starts_with(prefix)) return true;
    return false;
}

bool onRemovableDisk(const std::string& path) {
    return startsWithAny(path, {"/media/", "/run/media/"});
}

} // namespace

bool isInApplicationsFolder(const AppBundle& bundle, const std::string& home) {
    if (!bundle.folder) return true;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(*bundle.folder, ec);
    const std::string path = ec ? *bundle.folder : resolved.string();
    if (path.starts_with("/opt/")) return true;
    // A home reached through a link ("/home" → "/usr/home") counts under both its names.
    const fs::path realHome = fs::weakly_canonical(home, ec);
    for (const std::string& h : {home, ec ? home : realHome.string()})
        if (path.starts_with(h + "/Applications/")) return true;
    return false;
}

bool isRunningFromDiskImage(const AppBundle& bundle) {
    const std::string path = bundle.folder.value_or(bundle.program);
    return onRemovableDisk(path) || path.starts_with("/tmp/.mount_");
}

fs::path applicationsDestination(const std::string& home) {
    return fs::path(home) / "Applications" / "Vellicor";
}

MoveToApplications::MoveToApplications(Parts parts) : parts_(std::move(parts)) {
    if (!parts_.prompts.offer || !parts_.prompts.failure) parts_.prompts = alerts();
}

bool MoveToApplications::offer() {
    if (!parts_.bundle.folder) return false;
    const std::string informative =
        isRunningFromDiskImage(parts_.bundle)
            ? "Vellicor is running from the disk image. Open at login, the tavry command and "
              "the MCP server only work when it runs from Applications."
            : "Vellicor works best from Applications: open at login, the tavry command and the "
              "MCP server all depend on it.";
    if (!parts_.prompts.offer("Move Vellicor to your Applications folder?", informative))
        return false;

    BundleInstaller& installer = parts_.installer;
    const fs::path source = *parts_.bundle.folder;
    const fs::path destination = applicationsDestination(parts_.home);
    if (installer.exists(destination)) {
        // The copy installed there must be gone before its folder is.
        installer.quitProgramsIn(destination, parts_.quitWait);
        if (auto error = installer.moveToTrash(destination)) return fail(*error);
    }
    if (auto error = installer.copyFolder(source, destination)) return fail(*error);
    const fs::path program = destination / fs::path(parts_.bundle.program).filename();
    if (auto error = installer.start(program)) return fail(*error);

    // The new copy takes the single-instance line over from this one as it starts; until then
    // this copy waits, and gives up when the new one ends or takes too long.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (installer.startedProgramEnded()) loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(parts_.startLimit, &loop, &QEventLoop::quit);
    waiting_ = &loop;
    started_ = false;
    loop.exec();
    waiting_ = nullptr;
    if (started_) return true;
    return fail("The copy at " + program.string() + " could not be opened.");
}

bool MoveToApplications::newCopyStarted() {
    if (!waiting_) return false;
    started_ = true;
    waiting_->quit();
    ejectDiskImageAndQuit(*parts_.bundle.folder);
    return true;
}

void MoveToApplications::ejectDiskImageAndQuit(const fs::path& oldBundle) {
    // An AppImage's mount goes away with the AppImage's own process; only a removable disk is
    // left to eject.
    if (parts_.eject && onRemovableDisk(oldBundle.string())) {
        auto mount = parts_.installer.mountPointOf(oldBundle);
        if (mount && onRemovableDisk(*mount + "/")) parts_.eject(*mount);
    }
    if (parts_.quit) parts_.quit();
}

bool MoveToApplications::fail(const std::string& error) {
    parts_.prompts.failure("Couldn't move Vellicor",
                           "Drag Vellicor into the Applications folder yourself, then open it "
                           "from there.\n\n" +
                               error);
    return false;
}

MoveToApplications::Prompts MoveToApplications::alerts() {
    auto box = [](QMessageBox& alert, const std::string& message, const std::string& informative) {
        alert.setText(QString::fromStdString(message));
        alert.setInformativeText(QString::fromStdString(informative));
        alert.setIconPixmap(brandIcon().pixmap(64));
        // The texts carry paths and system messages: never read as rich text. The box sets
        // the format of its main text only, so each label is set.
        alert.setTextFormat(Qt::PlainText);
        for (QLabel* label : alert.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
    };
    // Without a display nobody could answer: the app goes on from where it is.
    auto headless = [] { return QGuiApplication::platformName() == QLatin1String("offscreen"); };
    return {
        .offer =
            [box, headless](const std::string& message, const std::string& informative) {
                if (headless()) return false;
                QMessageBox alert;
                box(alert, message, informative);
                QPushButton* move = alert.addButton(QStringLiteral("Move to Applications"),
                                                    QMessageBox::AcceptRole);
                alert.addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
                alert.setDefaultButton(move);
                alert.show();
                alert.raise();
                alert.activateWindow();
                alert.exec();
                return alert.clickedButton() == move;
            },
        .failure =
            [box, headless](const std::string& message, const std::string& informative) {
                if (headless()) return;
                QMessageBox alert;
                box(alert, message, informative);
                alert.exec();
            },
    };
}

} // namespace vellicor
