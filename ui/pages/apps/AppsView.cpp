/*
 * Builds the Apps page and keeps its controls, its settings and its one list in step. A control's
 * change lands in a setter or in Prefs, and refresh() then takes the Monitor's latest snapshot,
 * filters and orders it and hands it to whichever table exists. showList() swaps the tables when
 * grouping changes and leaves exactly one of them, which a refresh must then fill. The setters
 * return early on an unchanged value, which stops the echo between a control and the page.
 */
#include "ui/pages/apps/AppsView.h"

#include "app/AppState.h"
#include "app/SidebarItem.h"
#include "platform/SettingsStore.h"
#include "sampling/Monitor.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Panel.h"
#include "ui/kit/ScrollingPage.h"
#include "ui/kit/SegmentedPicker.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/apps/ProcessTable.h"
#include "ui/pages/apps/SearchField.h"
#include "ui/pages/apps/SwitchToggle.h"
#include "ui/pages/apps/VisibleLists.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <unistd.h>

namespace vellicor {

namespace {

// The constructor reads the switch under this key and setShowBackground writes it; another name
// would lose the saved choice.
constexpr const char* showBackgroundKey = "showBackground";
constexpr int maximumSortPickerWidth = 420;

} // namespace

AppsView::AppsView(const PageEnvironment& env, QWidget* parent)
    : QScrollArea(parent), env_(env),
      showBackground_(env.prefs.store().readBool(showBackgroundKey)) {
    column_ = makeScrollingPage(*this, inset, spacing);
    QWidget* body = column_->parentWidget();

    header_ = new PageHeader(title(SidebarItem::apps), QString(), QStringLiteral("square.grid.2x2"),
                             tint(SidebarItem::apps), body);
    searchField_ = new SearchField(QStringLiteral("Search"));
    header_->addTrailing(searchField_);
    column_->addWidget(header_);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(controlsSpacing);
    QStringList titles;
    for (AppSort sort : allAppSorts)
        titles << segmentTitle(sort);
    sortPicker_ = new SegmentedPicker(titles, body);
    sortPicker_->setAccessibleName(QStringLiteral("Sort"));
    sortPicker_->setMaximumWidth(maximumSortPickerWidth);
    // Segments follow allAppSorts, and setSort selects one by the enum's number, so the order of
    // that list and the values of AppSort must match.
    sortPicker_->setCurrent(0);
    controls->addWidget(sortPicker_, 1, Qt::AlignVCenter);
    controls->addStretch(0);
    background_ = new SwitchToggle(QStringLiteral("Background services"), body);
    background_->setToolTip(
        QStringLiteral("Also list idle system agents and daemons that aren't apps"));
    background_->setChecked(showBackground_);
    controls->addWidget(background_, 0, Qt::AlignVCenter);
    group_ = new SwitchToggle(QStringLiteral("Group helpers by app"), body);
    group_->setChecked(env_.prefs.groupByApp());
    controls->addWidget(group_, 0, Qt::AlignVCenter);
    column_->addLayout(controls);

    panel_ = new vellicor::Panel(body);
    column_->addWidget(panel_);
    column_->addStretch(1);

    // Connected after the controls got their first values, so setting those up neither writes
    // settings nor refreshes a page that has no list yet.
    connect(searchField_, &SearchField::textChanged, this, &AppsView::setSearch);
    connect(sortPicker_, &SegmentedPicker::activated, this,
            [this](int index) { setSort(allAppSorts[std::size_t(index)]); });
    connect(background_, &QAbstractButton::toggled, this, &AppsView::setShowBackground);
    // The switch only writes the preference. The list changes when Prefs reports it below, so a
    // change made elsewhere takes the same path.
    connect(group_, &QAbstractButton::toggled, this,
            [this](bool on) { env_.prefs.setGroupByApp(on); });
    connect(&env_.prefs, &Prefs::groupByAppChanged, this, [this] {
        group_->setChecked(env_.prefs.groupByApp());
        // The list comes first: a table just created is empty until refresh() fills it.
        showList();
        refresh();
    });
    connect(&env_.monitor, &Monitor::snapshotChanged, this, &AppsView::refresh);

    // Shows the sample already at hand instead of waiting for the next one.
    showList();
    refresh();
}

void AppsView::setSort(AppSort sort) {
    if (sort == sort_) return;
    sort_ = sort;
    sortPicker_->setCurrent(int(sort));
    refresh();
}

void AppsView::setSearch(const QString& search) {
    if (search == search_) return;
    search_ = search;
    // When the search came from the field itself the texts already match, and the field is left
    // alone while the user types.
    if (searchField_->text() != search) searchField_->setText(search);
    refresh();
}

void AppsView::setShowBackground(bool on) {
    if (on == showBackground_) return;
    // Stored before the switch is set: setChecked sends toggled, which calls this method again,
    // and that call returns at the first line because the value is already equal.
    showBackground_ = on;
    env_.prefs.store().writeBool(showBackgroundKey, on);
    background_->setChecked(on);
    refresh();
}

std::vector<AppUsage> AppsView::visibleApps(const std::vector<AppUsage>& apps) const {
    // The qualified name is needed, since inside the class the member of the same name hides the
    // free function.
    return vellicor::visibleApps(apps, search_, showBackground_, sort_);
}

std::vector<ProcessUsage>
AppsView::visibleProcesses(const std::vector<ProcessUsage>& processes) const {
    // The background switch plays no part in the flat list, so it is not passed on.
    return vellicor::visibleProcesses(processes, search_, sort_);
}

// Does nothing if the right table is already up. On the first call both pointers are null and only
// the creation takes effect.
void AppsView::showList() {
    const bool grouped = env_.prefs.groupByApp();
    if (grouped ? appTable_ != nullptr : processTable_ != nullptr) return;
    // A new table each time: the grouped one starts with no app open (but the selected one),
    // the flat one with no selection.
    delete appTable_;
    delete processTable_;
    // refresh() decides by these pointers which table to fill, so a deleted one must not stay
    // behind.
    appTable_ = nullptr;
    processTable_ = nullptr;
    if (grouped) {
        appTable_ = new AppTable(env_, false);
        panel_->addContent(appTable_);
    } else {
        processTable_ = new ProcessTable(env_.app, env_.monitor);
        panel_->addContent(processTable_, 1);
    }
    // The flat table fills the window's height (it scrolls itself); the grouped one is as
    // high as its rows and the page scrolls.
    column_->setStretchFactor(panel_, grouped ? 0 : 1);
    // The last item is the stretch the constructor added after the panel; a widget appended behind
    // it would receive this factor instead. Grouped gives panel 0 and spacer 1, flat gives panel 1
    // and spacer 0.
    column_->setStretch(column_->count() - 1, grouped ? 1 : 0);
}

void AppsView::refresh() {
    // One copy of the sample for the header and the list, so both tell of the same moment.
    const Snapshot& snapshot = env_.monitor.snapshot();
    // The counts come from the unfiltered sample, so searching does not change them.
    header_->subtitleView()->setText(
        appsHeaderCounts(snapshot, needsAdministratorRights(snapshot, ::geteuid())));
    if (appTable_) appTable_->setApps(visibleApps(snapshot.apps));
    if (processTable_) processTable_->setProcesses(visibleProcesses(snapshot.processes));
}

} // namespace vellicor
