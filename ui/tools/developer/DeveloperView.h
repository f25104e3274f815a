#pragma once

// The developer page: what the user has running for development. The first panel lists every
// TCP port one of the user's own processes listens on, grouped by the project folder the
// process runs in, with a link that opens the port in the browser and buttons that inspect or
// stop the process; it follows the Monitor's list of ports. The Docker and Homebrew panels
// load nothing by themselves: each offers a button first, and its tool runs on the tools'
// thread pool (up to 15 seconds for Docker, two minutes for Homebrew) while the page stays
// usable. Loads are not queued behind each other: each stores its own list when it ends, so
// the one that ends last stays, and a list on screen stays until the next one replaces it.
//
// The page's state (the two lists, their loading flags, the outdated filter) starts afresh
// with every visit.

#include "app/PageEnvironment.h"
#include "sampling/probes/ToolProbes.h"
#include "ui/pages/DetailPage.h"
#include "ui/tools/KeyedRows.h"
#include "ui/tools/ListedStartTimes.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace vellicor {

class WorkPool;

class ContainerRow;
class KitLabel;
class PackageGrid;
class Panel;
class PortGroup;
class PortRow;
class ProcessSignals;
class TextButton;
class ToolLauncher;

// The Homebrew summary: "12 packages · 3 outdated" (the plural words for every count).
QString brewSummary(std::size_t all, std::size_t outdated);

// The text of the Homebrew panel's copy button puts on the clipboard.
inline constexpr const char* brewUpgradeCommand = "brew upgrade";

class DeveloperView : public DetailPage {
    Q_OBJECT
public:
    // What the page runs and signals through. The app's own are this machine's tools and
    // processes; tests hand in fakes and may hand in a pool of their own.
    struct Desktop {
        const ToolLauncher* tools = nullptr;
        ProcessSignals* processSignals = nullptr;
        WorkPool* pool = nullptr; // none: the environment's
        static Desktop standard();
    };

    DeveloperView(const PageEnvironment& env, Desktop desktop, QWidget* parent = nullptr);

    // ---- the page's state ----
    const std::optional<std::vector<DockerContainer>>& docker() const { return docker_; }
    bool dockerLoading() const { return dockerLoading_; }
    const std::optional<std::vector<BrewPackage>>& brew() const { return brew_; }
    bool brewLoading() const { return brewLoading_; }
    bool onlyOutdated() const { return onlyOutdated_; }
    void setOnlyOutdated(bool on);

    // ---- the page's actions ----

    // Opens the inspector for the process: sets it as the one inspected (no change when it
    // already is) and brings the main window forward.
    void inspect(std::int32_t pid);
    // A port's "Stop": SIGTERM to the process, at once and without asking, while it is still
    // the process the list showed. The result is not reported; the next list tells.
    void stopProcess(std::int32_t pid);
    void loadDocker();
    // Runs "docker stop" with the container's id, then loads the list again whether the stop
    // worked or not. A container without an id is left alone.
    void stopContainer(const DockerContainer& container);
    void loadBrew();
    // Replaces the clipboard's content with exactly "brew upgrade".
    void copyUpgradeCommand();

    // ---- what the page shows, for its checks ----
    vellicor::Panel* portsPanel() const { return portsPanel_; }
    vellicor::Panel* dockerPanel() const { return dockerPanel_; }
    vellicor::Panel* brewPanel() const { return brewPanel_; }
    KitLabel* portsEmptyText() const { return portsEmpty_; }
    const std::vector<PortGroup*>& portGroups() const { return groups_.rows(); }

    KitLabel* dockerMissingText() const { return dockerMissing_; }
    QPushButton* dockerLoadButton() const { return dockerLoad_; }
    KitLabel* dockerEmptyText() const { return dockerEmpty_; }
    const std::vector<ContainerRow*>& containerRows() const { return containers_.rows(); }
    TextButton* dockerRefreshButton() const { return dockerRefresh_; }

    KitLabel* brewMissingText() const { return brewMissing_; }
    QPushButton* brewLoadButton() const { return brewLoad_; }
    QWidget* brewSummaryRow() const { return brewSummaryRow_; }
    KitLabel* brewSummaryText() const { return brewSummaryText_; }
    QCheckBox* onlyOutdatedSwitch() const { return onlyOutdatedSwitch_; }
    QPushButton* copyUpgradeButton() const { return copyUpgrade_; }
    PackageGrid* packageGrid() const { return grid_; }

    static constexpr int rowSpacing = 2;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makePortsBody();
    QWidget* makeDockerBody();
    QWidget* makeBrewBody();
    void wirePortRow(PortRow* row);

    void refreshPorts();
    void refreshDocker();
    void refreshBrew();
    void refreshColors();

    Monitor& monitor_;
    AppState& app_;
    Desktop desktop_;
    ListedStartTimes portStarts_;
    std::string home_;

    std::optional<std::vector<DockerContainer>> docker_;
    bool dockerLoading_ = false;
    std::optional<std::vector<BrewPackage>> brew_;
    bool brewLoading_ = false;
    bool onlyOutdated_ = false;

    vellicor::Panel* portsPanel_;
    KitLabel* portsEmpty_;
    QVBoxLayout* portsColumn_;
    KeyedRows<std::string, PortGroup> groups_{nullptr};

    vellicor::Panel* dockerPanel_;
    KitLabel* dockerMissing_;
    QPushButton* dockerLoad_;
    KitLabel* dockerEmpty_;
    QVBoxLayout* containersColumn_;
    KeyedRows<std::string, ContainerRow> containers_{nullptr};
    QWidget* containersHolder_;
    TextButton* dockerRefresh_;

    vellicor::Panel* brewPanel_;
    KitLabel* brewMissing_;
    QPushButton* brewLoad_;
    QWidget* brewSummaryRow_;
    KitLabel* brewSummaryText_;
    QCheckBox* onlyOutdatedSwitch_;
    QPushButton* copyUpgrade_;
    PackageGrid* grid_;
};

} // namespace vellicor
