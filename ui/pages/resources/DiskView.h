#pragma once

// The disk page: read and write rates of all disks with their recent history, every mounted
// volume with its free space, and the apps that read and write the most. A volume that can be
// ejected offers "Eject" and a lookup of the processes that still hold files open on it, each
// with a "Quit" button.
//
// The lookup runs `lsof` (seconds on a busy volume) on the work pool, one at a time per page:
// while it runs every volume's lookup link is disabled. Its result stays with the page until
// the page is left. "Quit" sends SIGTERM only to a process that still has the start time it
// had when the lookup found it, never to an id of 0 or less or to the app itself.

#include "model/Snapshot.h"
#include "sampling/probes/ToolProbes.h"
#include "ui/pages/resources/KeyedRows.h"
#include "ui/pages/resources/ResourcePage.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace vellicor {

class BigStat;
class KitLabel;
class LiveChart;
class MiddleElidedLabel;
class ProcessSignals;
class SymbolIcon;
class TextButton;
class TopAppsPanel;
class UsageBar;
class VolumeEjector;

// What one lookup found: the holders in lsof's order, and the start time each holder's
// process had then (a process that ended meanwhile has none).
struct HolderLookup {
    std::vector<OpenFileHolder> holders;
    std::map<std::int32_t, Time> started;
};

// The machine's lookup: `volumeHolders` on the mount point, then the start times.
HolderLookup lookUpHolders(const std::string& mountPath, const ProbeContext& context = {});

// A volume offers "Eject" and the lookup when it is ejectable and is not the root.
bool offersEject(const VolumeStats& volume);
// Used space as a share of the volume; 0 for a volume of no size.
double usedShare(const VolumeStats& volume);
// "1.2 GB free of 16 GB".
std::string volumeSpaceText(const VolumeStats& volume);

// One open file of the lookup's list: the process, the file and "Quit".
class HolderRow : public QWidget {
    Q_OBJECT
public:
    HolderRow(const OpenFileHolder& holder, std::function<void()> quit, QWidget* parent = nullptr);
    KitLabel* commandView() const { return command_; }
    MiddleElidedLabel* fileView() const { return file_; }
    QPushButton* quitButton() const { return quit_; }

private:
    KitLabel* command_;
    MiddleElidedLabel* file_;
    QPushButton* quit_;
};

// One volume: its name and space, the bar of its used share, and for an ejectable volume the
// lookup link, "Eject" and the last lookup's holders.
class VolumeBlock : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> check;
        std::function<void()> eject;
        std::function<void(const OpenFileHolder&)> quit;
    };
    explicit VolumeBlock(QWidget* parent = nullptr);

    // `checking`: the path whose lookup runs, if any; `holders`: the last lookup of this
    // volume, if any.
    void set(const VolumeStats& volume, const std::optional<std::string>& checking,
             const std::vector<OpenFileHolder>* holders, const QColor& barColor, Handlers handlers);

    SymbolIcon* symbolView() const { return symbol_; }
    KitLabel* nameView() const { return name_; }
    KitLabel* spaceView() const { return space_; }
    UsageBar* bar() const { return bar_; }
    QWidget* ejectRow() const { return ejectRow_; }
    TextButton* checkButton() const { return check_; }
    QPushButton* ejectButton() const { return eject_; }
    KitLabel* nothingView() const { return nothing_; }
    std::vector<HolderRow*> holderRows() const { return holderRows_; }

private:
    SymbolIcon* symbol_;
    KitLabel* name_;
    KitLabel* space_;
    UsageBar* bar_;
    QWidget* ejectRow_;
    TextButton* check_;
    QPushButton* eject_;
    QWidget* holders_;
    QVBoxLayout* holdersLayout_;
    KitLabel* nothing_;
    std::vector<HolderRow*> holderRows_;
    std::optional<std::vector<OpenFileHolder>> shownHolders_;
    Handlers handlers_;
};

class DiskView : public ResourcePage {
    Q_OBJECT
public:
    // What the page asks of the machine; tests hand in fakes.
    struct Actions {
        // Blocking; runs on the environment's work pool.
        std::function<HolderLookup(const std::string& mountPath)> lookup;
        VolumeEjector* ejector = nullptr;
        ProcessSignals* processSignals = nullptr;

        // lsof, UDisks2 on the system bus and this machine's signals.
        static Actions standard();
    };

    DiskView(const PageEnvironment& env, Actions actions, QWidget* parent = nullptr);

    // Starts the lookup of the volume at `path`; nothing while one runs.
    void checkHolders(std::string path);
    // Asks for the volume to be ejected; a refusal changes nothing on the page.
    void ejectVolume(const VolumeStats& volume);
    // SIGTERM to the holder's process, while it is the one the lookup of the volume at
    // `volumePath` found.
    void quitHolder(const std::string& volumePath, const OpenFileHolder& holder);

    const std::map<std::string, std::vector<OpenFileHolder>>& blockers() const { return blockers_; }
    const std::optional<std::string>& checking() const { return checking_; }

    BigStat* readStat() const { return read_; }
    BigStat* writeStat() const { return write_; }
    LiveChart* chart() const { return chart_; }
    const std::vector<VolumeBlock*>& volumes() const { return volumes_.rows(); }
    TopAppsPanel* topApps() const { return topApps_; }

protected:
    void refresh() override;
    void refreshPoints() override;

private:
    // Stores a finished lookup and ends the checking state.
    void storeHolders(const std::string& path, HolderLookup found);
    void refreshVolumes();

    Actions actions_;
    std::map<std::string, std::vector<OpenFileHolder>> blockers_;
    std::map<std::string, std::map<std::int32_t, Time>> started_; // per volume, from its lookup
    std::optional<std::string> checking_;

    BigStat* read_;
    BigStat* write_;
    LiveChart* chart_;
    QWidget* list_;
    KeyedRows<VolumeBlock, QVBoxLayout> volumes_;
    TopAppsPanel* topApps_;
};

} // namespace vellicor
