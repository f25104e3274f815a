#pragma once

// The Apps page: everything that runs, either grouped by app (each app with its helper
// processes rolled up under it) or as a flat list of processes. Above the list: the header
// with the counts of the whole sample, the search box, the sort order, the "Background
// services" switch (idle services that are no app bundle are hidden unless it is on) and
// "Group helpers by app", which chooses the list.
//
// Each sample and each change of a control filter and order the list afresh from the latest
// sample; the table then changes its rows in place. The search and the sort start empty and
// by CPU on every visit; "showBackground" is a setting of its own and "groupByApp" one of
// Prefs, both kept across visits and restarts.

#include "app/PageEnvironment.h"
#include "model/Snapshot.h"
#include "ui/pages/apps/AppSort.h"

#include <QScrollArea>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class AppTable;
class PageHeader;
class Panel;
class ProcessTable;
class SearchField;
class SegmentedPicker;
class SwitchToggle;

class AppsView : public QScrollArea {
    Q_OBJECT
public:
    explicit AppsView(const PageEnvironment& env, QWidget* parent = nullptr);

    AppSort sort() const { return sort_; }
    void setSort(AppSort sort);
    QString search() const { return search_; }
    void setSearch(const QString& search);
    bool showBackground() const { return showBackground_; }
    void setShowBackground(bool on);

    // The lists as the page's controls filter and order them now.
    std::vector<AppUsage> visibleApps(const std::vector<AppUsage>& apps) const;
    std::vector<ProcessUsage> visibleProcesses(const std::vector<ProcessUsage>& processes) const;

    // ---- the page's parts, for its checks ----
    PageHeader* header() const { return header_; }
    SearchField* searchField() const { return searchField_; }
    SegmentedPicker* sortPicker() const { return sortPicker_; }
    SwitchToggle* backgroundSwitch() const { return background_; }
    SwitchToggle* groupSwitch() const { return group_; }
    vellicor::Panel* listPanel() const { return panel_; }
    // The list on show: the grouped table or the flat one (the other is none).
    AppTable* appTable() const { return appTable_; }
    ProcessTable* processTable() const { return processTable_; }

    static constexpr int inset = 20, spacing = 14, controlsSpacing = 12;

private:
    // Puts the table for the "groupByApp" setting into the panel, if it is not there yet.
    void showList();
    // The header and the list from the latest sample.
    void refresh();

    PageEnvironment env_;
    AppSort sort_ = AppSort::cpu;
    QString search_;
    bool showBackground_;

    QVBoxLayout* column_;
    PageHeader* header_;
    SearchField* searchField_;
    SegmentedPicker* sortPicker_;
    SwitchToggle* background_;
    SwitchToggle* group_;
    vellicor::Panel* panel_;
    AppTable* appTable_ = nullptr;
    ProcessTable* processTable_ = nullptr;
};

} // namespace vellicor
