/*
 * Shows disk rates and one block per mounted volume, and carries out the lookup, eject and quit
 * actions those blocks offer. A sample arrives through refresh(), which sets the rates and hands
 * each volume to its VolumeBlock together with the stored lookup result and fresh handlers. A
 * click travels back through those handlers: checkHolders marks the lookup as running and starts
 * it in the background, storeHolders files the result under the mount path, and both redraw the
 * volumes. The start times stored beside the holders are what quitHolder later passes along with
 * the signal.
 */
#include "ui/pages/resources/DiskView.h"

#include "model/Formatters.h"
#include "platform/LinuxProcessSignals.h"
#include "platform/UDisksVolumeEjector.h"
#include "sampling/Monitor.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/MiddleElidedLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SmallButton.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/TextButton.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/BackgroundRun.h"
#include "ui/pages/resources/ResourceStyle.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <csignal>
#include <set>

namespace vellicor {

// A process with several open files is listed once per file, so the set reduces the ids first:
// three entries of process 812 cost one read of its basics. An id that is not positive, or a
// process with no start time to read, stays in `holders` but gets no entry in `started`.
HolderLookup lookUpHolders(const std::string& mountPath, const ProbeContext& context) {
    HolderLookup found{.holders = volumeHolders(mountPath, context)};
    std::set<std::int32_t> pids;
    for (const auto& holder : found.holders)
        pids.insert(holder.pid);
    for (std::int32_t pid : pids) {
        if (pid <= 0) continue;
        if (auto basics = context.processes.basics(pid); basics && basics->started)
            found.started[pid] = *basics->started;
    }
    return found;
}

bool offersEject(const VolumeStats& volume) {
    return volume.isEjectable && volume.path != "/";
}

// With 4 GB available of 16 GB the share is 1 - 4/16 = 0.75. A total of 0 returns early, since 0/0
// in doubles would give the bar NaN as its fraction.
double usedShare(const VolumeStats& volume) {
    if (volume.total == 0) return 0;
    return 1 - double(volume.available) / double(volume.total);
}

std::string volumeSpaceText(const VolumeStats& volume) {
    return formatBytes(double(volume.available)) + " free of " + formatBytes(double(volume.total));
}

namespace {

const QString checkTitle = QStringLiteral("What's stopping it from ejecting?");
const QString checkingTitle = QStringLiteral("Checking\u2026");

} // namespace

// ---- HolderRow ----

HolderRow::HolderRow(const OpenFileHolder& holder, std::function<void()> quit, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    command_ =
        new KitLabel(qtext(holder.command), kitFont(12, QFont::Medium), LabelStyle::primary, this);
    command_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    file_ = new MiddleElidedLabel(kitFont(11), this);
    file_->setText(qtext(holder.file));
    quit_ = smallButton(QStringLiteral("Quit"), this);
    row->addWidget(command_, 0, Qt::AlignVCenter);
    row->addWidget(file_, 1, Qt::AlignVCenter);
    row->addWidget(quit_, 0, Qt::AlignVCenter);
    // `quit` is called without a check, so the caller must pass a function that is not empty.
    connect(quit_, &QPushButton::clicked, this, [quit = std::move(quit)] { quit(); });
}

// ---- VolumeBlock ----

VolumeBlock::VolumeBlock(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    symbol_ = new SymbolIcon(QStringLiteral("internaldrive"), 13, this);
    name_ = new KitLabel(QString(), kitFont(13, QFont::Medium), LabelStyle::primary, this);
    space_ = new KitLabel(QString(), kitFont(12), LabelStyle::secondary, this);
    space_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(symbol_, 0, Qt::AlignVCenter);
    head->addWidget(name_, 1, Qt::AlignVCenter);
    head->addWidget(space_, 0, Qt::AlignVCenter);
    column->addLayout(head);

    bar_ = new UsageBar(0, QColor(), 6, this);
    column->addWidget(bar_);

    ejectRow_ = new QWidget(this);
    auto* actions = new QHBoxLayout(ejectRow_);
    actions->setContentsMargins(0, 0, 0, 0);
    check_ = new TextButton(checkTitle, kitFont(13), std::nullopt, ejectRow_);
    eject_ = smallButton(QStringLiteral("Eject"), ejectRow_);
    actions->addWidget(check_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    actions->addWidget(eject_, 0, Qt::AlignVCenter);
    column->addWidget(ejectRow_);
    // Each handler runs from a copy: it may refresh this block, which replaces the handlers.
    connect(check_, &TextButton::clicked, this, [this] {
        if (auto check = handlers_.check) check();
    });
    connect(eject_, &QPushButton::clicked, this, [this] {
        if (auto eject = handlers_.eject) eject();
    });

    holders_ = new QWidget(this);
    holdersLayout_ = new QVBoxLayout(holders_);
    holdersLayout_->setContentsMargins(0, 0, 0, 0);
    holdersLayout_->setSpacing(4);
    nothing_ = new KitLabel(QStringLiteral("Nothing has files open on this disk."), captionFont(),
                            LabelStyle::secondary, holders_);
    holdersLayout_->addWidget(nothing_);
    column->addWidget(holders_);
    holders_->hide();
}

void VolumeBlock::set(const VolumeStats& volume, const std::optional<std::string>& checking,
                      const std::vector<OpenFileHolder>* holders, const QColor& barColor,
                      Handlers handlers) {
    // Replaced on each call, even when the holder rows below are kept; those rows read
    // `handlers_.quit` at the click, so they reach the newest handler.
    handlers_ = std::move(handlers);
    symbol_->setSymbol(volume.isInternal ? QStringLiteral("internaldrive")
                                         : QStringLiteral("externaldrive"));
    name_->setText(qtext(volume.name));
    space_->setText(qtext(volumeSpaceText(volume)));
    recolor(bar_, barColor);
    bar_->setFraction(usedShare(volume));

    const bool ejects = offersEject(volume);
    showIf(ejectRow_, ejects);
    // An empty `checking` equals no path, so the title changes only in the block whose lookup
    // runs, while the next line disables the link in each block during that lookup.
    check_->setText(checking == volume.path ? checkingTitle : checkTitle);
    check_->setEnabled(!checking);

    // A null `holders` means no lookup has finished for this volume and hides the list; an empty
    // one means the lookup found nothing and shows the `nothing_` line.
    const bool showHolders = ejects && holders;
    showIf(holders_, showHolders);
    if (!showHolders) return;
    // The list changes only with a new lookup, not with a sample.
    if (shownHolders_ && *shownHolders_ == *holders) return;
    shownHolders_ = *holders;
    // Deleting a QWidget also takes it out of its parent and layout, so only the pointers in
    // `holderRows_` are left to clear.
    for (HolderRow* row : holderRows_)
        delete row;
    holderRows_.clear();
    showIf(nothing_, holders->empty());
    for (const OpenFileHolder& holder : *holders) {
        auto* row = new HolderRow(
            holder,
            [this, holder] {
                if (auto quit = handlers_.quit) quit(holder);
            },
            holders_);
        holdersLayout_->addWidget(row);
        holderRows_.push_back(row);
    }
    relayoutUpwards(holders_);
}

// ---- DiskView ----

DiskView::Actions DiskView::Actions::standard() {
    // Function-local statics live until the program ends, so the raw pointers in Actions stay
    // valid for each page that uses them.
    static UDisksVolumeEjector ejector;
    static LinuxProcessSignals machineSignals;
    return {.lookup = [](const std::string& path) { return lookUpHolders(path); },
            .ejector = &ejector,
            .processSignals = &machineSignals};
}

// `list_` must stay declared before `volumes_` in the class: members are initialised in
// declaration order, and the layout made for `volumes_` is installed on `list_`.
DiskView::DiskView(const PageEnvironment& env, Actions actions, QWidget* parent)
    : ResourcePage(env, parent), actions_(std::move(actions)), list_(new QWidget),
      volumes_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("disk"));

    auto* panel = new vellicor::Panel;
    auto* stats = new QHBoxLayout;
    stats->setSpacing(statSpacing);
    read_ =
        new BigStat(env.theme, QStringLiteral("Read"), QString(), std::nullopt, Palette::teal());
    write_ =
        new BigStat(env.theme, QStringLiteral("Write"), QString(), std::nullopt, Palette::amber());
    stats->addWidget(read_, 1, Qt::AlignTop);
    stats->addWidget(write_, 1, Qt::AlignTop);
    panel->contentLayout()->addLayout(stats);
    chart_ = new LiveChart({},
                           {ChartSeries{QStringLiteral("Read"), Palette::teal(),
                                        [](const MetricPoint& p) { return p.diskRead; }},
                            ChartSeries{QStringLiteral("Write"), Palette::amber(),
                                        [](const MetricPoint& p) { return p.diskWrite; }}},
                           std::nullopt, 150, true,
                           [](double v) { return qtext(formatBytesCompact(v)); });
    panel->addContent(chart_);
    column()->addWidget(panel);

    auto* volumesPanel = new vellicor::Panel(
        QStringLiteral("Volumes"), QStringLiteral("externaldrive.fill"), Palette::amber());
    auto* listLayout = static_cast<QVBoxLayout*>(list_->layout());
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    volumesPanel->addContent(list_);
    column()->addWidget(volumesPanel);

    topApps_ = new TopAppsPanel(env.monitor, env.app, MenuMetric::disk,
                                QStringLiteral("Apps reading and writing"), 8);
    column()->addWidget(topApps_);

    // refresh() and refreshPoints() use the widgets built above without null checks, so this call
    // stays last.
    start();
}

void DiskView::refresh() {
    const DiskStats& disk = env_.monitor.snapshot().disk;
    read_->setValue(qtext(formatRate(disk.readRate)));
    write_->setValue(qtext(formatRate(disk.writeRate)));
    refreshVolumes();
}

// Runs on a sample and also when a lookup starts or ends, so the blocks show the change without
// waiting for the next sample.
void DiskView::refreshVolumes() {
    const auto& volumes = env_.monitor.snapshot().disk.volumes;
    for (const VolumeStats& volume : volumes) {
        // The path is the key: a volume listed again in the next sample keeps its block, and with
        // it the holder rows. Two entries with the same path share one block, which then shows the
        // later one.
        VolumeBlock* block = volumes_.take(volume.path, [this] { return new VolumeBlock(list_); });
        auto found = blockers_.find(volume.path);
        block->set(volume, checking_, found != blockers_.end() ? &found->second : nullptr,
                   shown(loadColor(usedShare(volume))),
                   {.check = [this, path = volume.path] { checkHolders(path); },
                    .eject = [this, volume] { ejectVolume(volume); },
                    .quit = [this, path = volume.path](
                                const OpenFileHolder& holder) { quitHolder(path, holder); }});
    }
    volumes_.finish();
    showIf(list_, !volumes.empty());
}

void DiskView::refreshPoints() {
    chart_->setPoints(env_.monitor.points());
}

// The path is taken by value, so it stays valid while refreshVolumes() replaces the handlers that
// captured it. `checking_` is set before that redraw, so the links are disabled when the work
// starts. The background function holds its own copy of the lookup and does not touch the page.
void DiskView::checkHolders(std::string path) {
    if (checking_ || !actions_.lookup) return;
    checking_ = path;
    refreshVolumes();
    runInBackground(
        env_.work, this, [lookup = actions_.lookup, path] { return lookup(path); },
        [this, path](HolderLookup found) { storeHolders(path, std::move(found)); });
}

// Holders and start times are stored together, so a row and the time used to quit its process come
// from the same lookup. `checking_` is cleared before the redraw; otherwise the links would stay
// disabled until a later one.
void DiskView::storeHolders(const std::string& path, HolderLookup found) {
    blockers_[path] = std::move(found.holders);
    started_[path] = std::move(found.started);
    checking_.reset();
    refreshVolumes();
}

void DiskView::ejectVolume(const VolumeStats& volume) {
    if (!offersEject(volume) || !actions_.ejector) return;
    actions_.ejector->eject(volume.path);
}

// Start times are kept per volume because each volume has its own lookup, which may have seen the
// same process id at another time. The row stays listed after the signal, since only a new lookup
// changes the list.
void DiskView::quitHolder(const std::string& volumePath, const OpenFileHolder& holder) {
    if (!actions_.processSignals) return;
    // Without the start time the lookup saw, the id may belong to another process by now:
    // nothing is sent then.
    std::optional<Time> started;
    if (auto volume = started_.find(volumePath); volume != started_.end())
        if (auto found = volume->second.find(holder.pid); found != volume->second.end())
            started = found->second;
    actions_.processSignals->send(holder.pid, started, SIGTERM);
}

} // namespace vellicor
