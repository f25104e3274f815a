#pragma once

// The fixed-width column at the leading side of the main window: the brand, the pages in three
// sections ("Monitor", "Fix", "Tools") as rows with live badges and alert dots, the vitals card
// and the link to the settings window. A row's click selects its page in the navigation
// state; the rail follows the navigation state to mark the selected row. It has no background
// of its own.
//
// The rail is one stop in the Tab order (its selected row); Up and Down move the selection and
// the page with it.
//
// After each published sample every row recomputes its badge and dot, and repaints only when
// they changed.

#include "app/SidebarItem.h"

#include <QWidget>
#include <array>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;

namespace vellicor {

class AppState;
class Monitor;
class RailRow;
class VitalsCard;

struct RailSection {
    QString title;
    std::vector<SidebarItem> items;
};

// The three sections in rail order; every page once. Their order differs from the pages' own:
// "Fix" comes before "Tools", and history leads the tools.
const std::array<RailSection, 3>& railSections();

// The live badge of a row: busy CPU and used memory as percentages, GPU use and battery charge
// when there are such, the processor temperature when known, the number of processes that
// listen on ports and of coding-agent sessions when there are any; none for other pages.
std::optional<QString> railBadge(SidebarItem item, const Monitor& monitor);

// The alert dot: CPU busier than 0.9, memory pressure at warning or worse, a "Serious" or
// "Critical" thermal state.
bool railAlert(SidebarItem item, const Monitor& monitor);

class SidebarRail : public QWidget {
    Q_OBJECT
public:
    // `settings` is the command the settings link runs and follows (enabled or not); none
    // leaves the link inert.
    SidebarRail(Monitor& monitor, AppState& app, QAction* settings = nullptr,
                QWidget* parent = nullptr);

    RailRow* row(SidebarItem item) const { return rows_.at(item); }
    VitalsCard* vitalsCard() const { return vitals_; }
    QAbstractButton* settingsLink() const { return settingsLink_; }

    // True while any row is animating a change.
    bool animating() const;

    static constexpr int railWidth = 222;

private:
    void refreshRows();
    void select();
    // Selects the page `step` rows on (Up/Down), or the first or last (Home/End).
    void step(int step);

    Monitor& monitor_;
    AppState& app_;
    std::map<SidebarItem, RailRow*> rows_;
    VitalsCard* vitals_;
    QAbstractButton* settingsLink_;
};

} // namespace vellicor
