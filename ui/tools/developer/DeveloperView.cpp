/*
 * Fills the developer page with three panels: listening ports, Docker containers and Homebrew
 * packages. Ports come from the Monitor and follow its signals, while containers and packages are
 * fetched by running the tools, and only once the user asks. Each fetch runs in the background,
 * stores its result in docker_ or brew_ and calls the matching refresh function, which derives
 * every visibility, text and row from the stored state. Stopping a process sends a signal;
 * stopping a container runs Docker and then reloads the list.
 */
#include "ui/tools/developer/DeveloperView.h"

#include "app/AppState.h"
#include "model/SharedFolder.h"
#include "platform/ProcessSignals.h"
#include "sampling/Monitor.h"
#include "sampling/Proc.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/TextButton.h"
#include "ui/pages/BackgroundRun.h"
#include "ui/tools/MachineSignals.h"
#include "ui/tools/developer/ContainerRow.h"
#include "ui/tools/developer/PackageGrid.h"
#include "ui/tools/developer/PortGroup.h"
#include "ui/tools/developer/PortGroups.h"
#include "ui/tools/developer/PortRow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <csignal>

namespace vellicor {

namespace {

// The limit handed to Proc::run for "docker stop". That command itself waits a grace period for
// the container to end before killing it, so it can take a while without having failed.
constexpr double dockerStopTimeout = 30;

QPushButton* button(const QString& title, double pointSize, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFont(kitFont(pointSize));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

KitLabel* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new KitLabel(text, kitFont(13), LabelStyle::secondary, parent);
    label->setMaximumLines(2);
    return label;
}

// A column without margins for a panel's content.
QVBoxLayout* column(QWidget* body, int spacing) {
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QColor cyanFor(const QPalette& palette) {
    return systemColor(SystemColor::cyan, appearanceOf(palette));
}

QColor orangeFor(const QPalette& palette) {
    return systemColor(SystemColor::orange, appearanceOf(palette));
}

} // namespace

// One package is the singular case and zero takes the plural: 1 and 0 give "1 package · 0
// outdated", 12 and 3 give "12 packages · 3 outdated".
QString brewSummary(std::size_t all, std::size_t outdated) {
    return QStringLiteral("%1 package%2 \u00b7 %3 outdated")
        .arg(all)
        .arg(all == 1 ? "" : "s")
        .arg(outdated);
}

// The tools and signals of the real machine. The page reaches both only through this struct, so a
// caller can pass others in their place.
DeveloperView::Desktop DeveloperView::Desktop::standard() {
    return {.tools = &Proc::machineTools(), .processSignals = &machineSignals()};
}

DeveloperView::DeveloperView(const PageEnvironment& env, Desktop desktop, QWidget* parent)
    : DetailPage(env.app, nullptr, parent), monitor_(env.monitor), app_(env.app), desktop_(desktop),
      home_(userHomeFolder().string()) {
    auto* body = new QWidget;
    auto* panels = column(body, DetailPage::spacing);

    portsPanel_ = new vellicor::Panel(
        QStringLiteral("Dev servers & open ports"), QStringLiteral("server.rack"),
        Palette::indigo(),
        QStringLiteral("Your processes listening on a TCP port, grouped by project"));
    portsPanel_->addContent(makePortsBody());
    panels->addWidget(portsPanel_);

    dockerPanel_ = new vellicor::Panel(QStringLiteral("Docker"), QStringLiteral("shippingbox.fill"),
                                       cyanFor(palette()));
    dockerPanel_->addContent(makeDockerBody());
    panels->addWidget(dockerPanel_);

    brewPanel_ = new vellicor::Panel(QStringLiteral("Homebrew"), QStringLiteral("mug.fill"),
                                     orangeFor(palette()));
    brewPanel_->addContent(makeBrewBody());
    panels->addWidget(brewPanel_);
    setContent(body);

    // A new list of ports redraws the page, and with it the tool panels: a tool installed or
    // removed meanwhile shows then.
    connect(&monitor_, &Monitor::portsChanged, this, [this] {
        refreshPorts();
        refreshDocker();
        refreshBrew();
    });
    // Ports and processes arrive by separate signals, so a port may be listed before the snapshot
    // holds its process. Each new snapshot gives the start times another chance to be filled in.
    connect(&monitor_, &Monitor::snapshotChanged, this,
            [this] { portStarts_.fill(monitor_.snapshot().processes); });
    // Must come after the three make functions, which create the widgets these calls set. They
    // also give the page its first state without waiting for a signal.
    refreshPorts();
    refreshDocker();
    refreshBrew();
}

// ---- the ports panel ----

QWidget* DeveloperView::makePortsBody() {
    auto* body = new QWidget;
    portsColumn_ = column(body, rowSpacing);
    portsEmpty_ = secondaryText(QStringLiteral("Nothing of yours is listening on a port."), body);
    portsColumn_->addWidget(portsEmpty_);
    // The label for the empty case already holds place 0 in this column, so the groups begin at
    // place 1.
    groups_ = KeyedRows<std::string, PortGroup>(portsColumn_, 1);
    return body;
}

void DeveloperView::wirePortRow(PortRow* row) {
    // The row is reused for the same port in later lists: it is asked for its port on click.
    connect(row->inspectButton(), &QPushButton::clicked, this,
            [this, row] { inspect(row->port().pid); });
    connect(row->stopButton(), &QPushButton::clicked, this,
            [this, row] { stopProcess(row->port().pid); });
}

// Rebuilds the panel from the Monitor's current list: first the start times, then the empty text,
// then one block per project. Blocks are keyed by project.
void DeveloperView::refreshPorts() {
    const auto& ports = monitor_.ports();
    std::vector<std::int32_t> pids;
    for (const auto& port : ports)
        pids.push_back(port.pid);
    // Done with the list about to be shown, so that stopProcess can later look up the start time
    // of a pid the user saw here.
    portStarts_.setListed(pids, monitor_.snapshot().processes);

    portsEmpty_->setVisible(ports.empty());
    const PortGroups groups = portsByProject(ports);
    std::vector<std::string> keys;
    for (const auto& [key, _] : groups)
        keys.push_back(key);
    // A new group is handed the wiring function, so the port rows inside it reach this page's
    // inspect and stopProcess.
    const auto& blocks = groups_.arrange(keys, [this](std::size_t) {
        return new PortGroup([this](PortRow* row) { wirePortRow(row); }, portsPanel_);
    });
    // The blocks match keys by index, and each key leads to its ports in groups. With no ports
    // there are no keys, and only the empty text is left.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i]->setGroup(keys[i], groups.at(keys[i]), home_);
}

void DeveloperView::inspect(std::int32_t pid) {
    app_.setInspecting(pid); // no change signalled when it already holds this pid
    app_.bringMainWindowToFront();
}

void DeveloperView::stopProcess(std::int32_t pid) {
    // The system can give a pid to another process once the first has ended, so the listed start
    // time goes along to tell the two apart. SIGTERM asks the process to end; it may clean up
    // first, or ignore it.
    desktop_.processSignals->send(pid, portStarts_.started(pid), SIGTERM);
}

// ---- the Docker panel ----

QWidget* DeveloperView::makeDockerBody() {
    auto* body = new QWidget;
    auto* layout = column(body, 8);
    dockerMissing_ = secondaryText(QStringLiteral("Docker isn't installed."), body);
    layout->addWidget(dockerMissing_);
    dockerLoad_ = button(QStringLiteral("Show container stats"), 12, body);
    connect(dockerLoad_, &QPushButton::clicked, this, &DeveloperView::loadDocker);
    layout->addWidget(dockerLoad_, 0, Qt::AlignLeft);
    dockerEmpty_ =
        secondaryText(QStringLiteral("No containers running (or Docker isn't started)."), body);
    layout->addWidget(dockerEmpty_);
    containersHolder_ = new QWidget(body);
    containersColumn_ = column(containersHolder_, rowSpacing);
    containers_ = KeyedRows<std::string, ContainerRow>(containersColumn_);
    layout->addWidget(containersHolder_);
    dockerRefresh_ = new TextButton(QStringLiteral("Refresh"), kitFont(12.5), std::nullopt, body);
    connect(dockerRefresh_, &TextButton::clicked, this, &DeveloperView::loadDocker);
    layout->addWidget(dockerRefresh_, 0, Qt::AlignLeft);
    return body;
}

// Derives the panel from three facts: whether the tool is found, whether docker_ holds a list, and
// whether a load is running. No list means none was loaded yet, while an empty list means a load
// found nothing. So an installed Docker shows the load button in the first case and the "No
// containers" text in the second.
void DeveloperView::refreshDocker() {
    const bool installed = Proc::which("docker", *desktop_.tools).has_value();
    // A list loaded before Docker was removed stays in docker_ but is hidden; it shows again if
    // the tool is found later.
    const bool loaded = installed && docker_;
    dockerMissing_->setVisible(!installed);
    // Once a list is on screen a reload keeps it there: no "Loading…" comes back.
    dockerLoad_->setVisible(installed && !docker_);
    dockerLoad_->setText(dockerLoading_ ? QStringLiteral("Loading\u2026")
                                        : QStringLiteral("Show container stats"));
    dockerLoad_->setEnabled(!dockerLoading_);
    dockerEmpty_->setVisible(loaded && docker_->empty());
    containersHolder_->setVisible(loaded && !docker_->empty());
    dockerRefresh_->setVisible(loaded);
    // The visibilities above had to be set first, since they also apply before anything is loaded;
    // the rows below need a list.
    if (!docker_) return;

    std::vector<std::string> ids;
    for (const auto& c : *docker_)
        ids.push_back(c.id);
    const auto& rows = containers_.arrange(ids, [this](std::size_t) {
        auto* row = new ContainerRow(containersHolder_);
        // The row is asked for its container on the click, because a reload may have given it
        // newer data since it was made.
        connect(row->stopButton(), &QPushButton::clicked, this,
                [this, row] { stopContainer(row->container()); });
        return row;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->setContainer((*docker_)[i]);
}

void DeveloperView::loadDocker() {
    // Set before the refresh, so that the button reads "Loading…" and is disabled before the work
    // starts.
    dockerLoading_ = true;
    refreshDocker();
    const ToolLauncher* tools = desktop_.tools;
    // The first function works from the copied tools pointer and touches nothing of the page. The
    // widgets and docker_ change only in the second, which receives the result.
    runInBackground(
        *desktop_.pool, this,
        [tools] {
            // A failed probe becomes an empty list, so the page leaves its loading state either
            // way; this is why the empty text also mentions that Docker may not be started.
            return dockerContainers(ProbeContext{.tools = *tools})
                .value_or(std::vector<DockerContainer>{});
        },
        [this](std::vector<DockerContainer> containers) {
            docker_ = std::move(containers);
            dockerLoading_ = false;
            refreshDocker();
        });
}

void DeveloperView::stopContainer(const DockerContainer& container) {
    // An empty id would be no container at all; the button is disabled for it, and a call
    // that gets here anyway runs nothing.
    if (container.id.empty()) return;
    const ToolLauncher* tools = desktop_.tools;
    runInBackground(
        *desktop_.pool, this,
        [tools, id = container.id] {
            // Output and failure alike are left to the reload to show.
            if (auto docker = Proc::which("docker", *tools))
                Proc::run(*docker, {"stop", id}, dockerStopTimeout, *tools);
        },
        [this] { loadDocker(); });
}

// ---- the Homebrew panel ----

QWidget* DeveloperView::makeBrewBody() {
    auto* body = new QWidget;
    auto* layout = column(body, 10);
    brewMissing_ = secondaryText(QStringLiteral("Homebrew isn't installed."), body);
    layout->addWidget(brewMissing_);
    brewLoad_ = button(QStringLiteral("Show installed packages"), 12, body);
    connect(brewLoad_, &QPushButton::clicked, this, &DeveloperView::loadBrew);
    layout->addWidget(brewLoad_, 0, Qt::AlignLeft);

    brewSummaryRow_ = new QWidget(body);
    auto* summary = new QHBoxLayout(brewSummaryRow_);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(10);
    brewSummaryText_ = new KitLabel(QString(), kitFont(13), LabelStyle::secondary, brewSummaryRow_);
    summary->addWidget(brewSummaryText_, 0, Qt::AlignVCenter);
    summary->addStretch(1);
    onlyOutdatedSwitch_ = new QCheckBox(QStringLiteral("Only outdated"), brewSummaryRow_);
    onlyOutdatedSwitch_->setFont(kitFont(11));
    connect(onlyOutdatedSwitch_, &QCheckBox::toggled, this, &DeveloperView::setOnlyOutdated);
    summary->addWidget(onlyOutdatedSwitch_, 0, Qt::AlignVCenter);
    copyUpgrade_ = button(QStringLiteral("Copy upgrade command"), 11, brewSummaryRow_);
    connect(copyUpgrade_, &QPushButton::clicked, this, &DeveloperView::copyUpgradeCommand);
    summary->addWidget(copyUpgrade_, 0, Qt::AlignVCenter);
    layout->addWidget(brewSummaryRow_);

    grid_ = new PackageGrid(body);
    layout->addWidget(grid_);
    return body;
}

// Works as refreshDocker does: brew_ without a value means not loaded yet, and an empty list means
// no packages were found. The checkbox, the summary and the grid are set from the stored list on
// every call.
void DeveloperView::refreshBrew() {
    const bool installed = Proc::which("brew", *desktop_.tools).has_value();
    const bool loaded = installed && brew_;
    brewMissing_->setVisible(!installed);
    brewLoad_->setVisible(installed && !brew_);
    brewLoad_->setText(brewLoading_ ? QStringLiteral("Checking packages\u2026")
                                    : QStringLiteral("Show installed packages"));
    brewLoad_->setEnabled(!brewLoading_);
    brewSummaryRow_->setVisible(loaded);
    grid_->setVisible(loaded);
    if (!brew_) return;

    std::vector<BrewPackage> outdated;
    for (const auto& package : *brew_)
        if (package.outdated) outdated.push_back(package);
    // The counts cover the whole list whatever the filter says. With 12 packages, 3 of them
    // outdated, the summary stays the same while the grid shows 3 or 12.
    brewSummaryText_->setText(brewSummary(brew_->size(), outdated.size()));
    copyUpgrade_->setVisible(!outdated.empty());
    {
        // Setting the box from code is not a choice by the user, so toggled is kept quiet and
        // setOnlyOutdated is not entered from within this refresh.
        const QSignalBlocker quiet(onlyOutdatedSwitch_);
        onlyOutdatedSwitch_->setChecked(onlyOutdated_);
    }
    // Comes last because it may move outdated away, after its size and emptiness have been used
    // above.
    grid_->setPackages(onlyOutdated_ ? std::move(outdated) : *brew_);
}

// Filters the packages already held, so switching does not run Homebrew again.
void DeveloperView::setOnlyOutdated(bool on) {
    if (onlyOutdated_ == on) return;
    onlyOutdated_ = on;
    refreshBrew();
}

void DeveloperView::loadBrew() {
    brewLoading_ = true;
    refreshBrew();
    const ToolLauncher* tools = desktop_.tools;
    // Same division as in loadDocker: the probe runs apart from the page, and a failure arrives as
    // an empty list that ends the loading state.
    runInBackground(
        *desktop_.pool, this,
        [tools] {
            return brewPackages(ProbeContext{.tools = *tools}).value_or(std::vector<BrewPackage>{});
        },
        [this](std::vector<BrewPackage> packages) {
            brew_ = std::move(packages);
            brewLoading_ = false;
            refreshBrew();
        });
}

// Only puts the command on the clipboard; nothing here runs it, so the upgrade is left to the
// user.
void DeveloperView::copyUpgradeCommand() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromLatin1(brewUpgradeCommand));
}

// ---- colours ----

void DeveloperView::changeEvent(QEvent* event) {
    DetailPage::changeEvent(event);
    // The base class handles the event first; other kinds of change do not affect the badges.
    if (event->type() == QEvent::PaletteChange) refreshColors();
}

void DeveloperView::refreshColors() {
    // The system cyan and orange have a light and a dark form; the panels' badges follow the
    // window's.
    if (auto* badge = dockerPanel_->headerRow()->findChild<IconBadge*>())
        badge->setColor(cyanFor(palette()));
    if (auto* badge = brewPanel_->headerRow()->findChild<IconBadge*>())
        badge->setColor(orangeFor(palette()));
}

} // namespace vellicor
