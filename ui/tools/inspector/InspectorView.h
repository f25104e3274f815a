#pragma once

// The process inspector: the sheet of the main window that shows what can be learnt about
// one process (path, parent, owner, start, working folder, command line, CPU time, memory,
// threads, code signature, listening ports and open files), reveals its executable in the
// file manager, quits or force-quits it, and saves the same facts as a CSV report.
//
// The facts are read once, when the sheet is first shown, on the app's work pool (the read
// runs lsof and can take seconds); a sheet closed meanwhile drops the result. While they load
// the sheet shows a progress mark; a process that has gone shows "This process has ended".
//
// Quit and Force Quit go through the guarded signal path: never a pid of 0 or less or the
// app's own, and only while the process still has the start time the facts were read with,
// so an id taken over by another process since is left alone.

#include "sampling/probes/ProcessDetails.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vellicor {

class WorkPool;

class AppState;
class DisclosureButton;
class FileRevealer;
class KitLabel;
class OpenFilesList;
class ProcessSignals;

// The icon the header shows for an executable: the application bundle around it when its
// path lies in one (up to the first ".app/"), else the path itself; none without a path.
std::optional<QString> inspectorIconPath(const std::optional<std::string>& path);

class InspectorView : public QWidget {
    Q_OBJECT
public:
    // What the sheet works with. The app's own read this machine's processes, signal them,
    // ask the file manager and show the desktop's save dialog; tests hand in their own.
    struct Services {
        std::function<std::optional<ProcessDetails>(std::int32_t pid)> read;
        ProcessSignals* processSignals = nullptr;
        FileRevealer* revealer = nullptr;
        // The file the user chose for the report, or none when they cancelled.
        std::function<std::optional<QString>(QWidget* parent, const QString& proposedName)>
            chooseReportFile;
        // Tells the user that an operation they started failed, and why.
        std::function<void(QWidget* parent, const QString& title, const QString& text)> showFailure;
        WorkPool* pool = nullptr; // where `read` runs

        // This machine's, reading on `pool`.
        static Services standard(WorkPool& pool);
    };

    InspectorView(std::int32_t pid, AppState& app, Services services,
                  std::optional<ProcessDetails> details = std::nullopt, QWidget* parent = nullptr);

    std::int32_t pid() const { return pid_; }
    const std::optional<ProcessDetails>& details() const { return details_; }
    bool loaded() const { return loaded_; }
    bool showFiles() const { return showFiles_; }
    void setShowFiles(bool on);

    // ---- what the sheet shows, for its checks ----
    KitLabel* nameView() const { return name_; }
    QWidget* badges() const { return badges_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* doneButton() const { return done_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The body of the scroll area: the sections, the ended state or the progress mark.
    QWidget* body() const;
    QPushButton* revealButton() const { return reveal_; }
    QPushButton* quitButton() const { return quit_; }
    QPushButton* forceQuitButton() const { return forceQuit_; }
    DisclosureButton* filesToggle() const { return filesToggle_; }
    OpenFilesList* filesList() const { return files_; }

    // ---- the sheet's actions ----
    // Reads the facts in the background; effective once per sheet.
    void loadDetails();
    // Asks where to save the report of `details` and writes it there, atomically.
    void exportCSV(const ProcessDetails& details);
    // Sends SIGTERM (or SIGKILL when `force`) to the process, then closes the sheet.
    void quitProcess(bool force);
    // Closes the sheet: the main window closes it when nothing is being inspected.
    void dismiss();

    static constexpr int sheetWidth = 640;
    static constexpr int sheetHeight = 660;
    static constexpr int listedFiles = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void refresh();
    void refreshHeader();
    QWidget* makeBody();
    QWidget* makeSections(const ProcessDetails& d);

    std::int32_t pid_;
    AppState& app_;
    Services services_;
    std::optional<ProcessDetails> details_;
    bool loaded_ = false;
    bool showFiles_ = false;
    bool loadStarted_ = false;

    QWidget* icon_ = nullptr;
    QWidget* iconHolder_ = nullptr;
    KitLabel* name_ = nullptr;
    QWidget* badges_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* done_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // Parts of the body, made anew with it (none while it has no such part).
    QPushButton* reveal_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPushButton* forceQuit_ = nullptr;
    DisclosureButton* filesToggle_ = nullptr;
    OpenFilesList* files_ = nullptr;
};

} // namespace vellicor
