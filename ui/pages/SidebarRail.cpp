/*
 * Builds the rail column once and then keeps its rows in step with two sources. Page changes in
 * the navigation state arrive at select(), and the monitor's snapshot, port and agent signals
 * arrive at refreshRows(). A click or key never marks a row itself: it sets the page in the
 * navigation state, and the change signal comes back to move the mark. The badge and alert rules
 * are free functions of the monitor, so they hold no state of their own. The map of rows ties it
 * together and has to hold a row for every page the navigation state can name.
 */
#include "ui/pages/SidebarRail.h"

#include "app/AppState.h"
#include "sampling/Monitor.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KeyboardAccess.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/pages/RailRow.h"
#include "ui/pages/VitalsCard.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace vellicor {

namespace {

// The link to the settings window: gear, "Settings", and the shortcut at the trailing end, in
// the secondary style; the whole row takes clicks. It runs the settings command and is
// dimmed while that command is disabled.
class SettingsLink : public QAbstractButton {
public:
    // The command's enabled state is read once here, since enabledChanged tells only of later
    // changes. After that both connections keep link and command together. Without a command the
    // link stays disabled and nothing is connected.
    explicit SettingsLink(QAction* action, QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Settings"));
        setFocusRingRadius(this, 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setEnabled(action && action->isEnabled());
        if (action) {
            connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::enabledChanged, this, &QWidget::setEnabled);
        }
    }

    QSize sizeHint() const override { return {160, 30}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The gear's box spans 10 to 28 and the text starts at 37. The width less 47 is that 37 plus a
    // margin of 10, so the title's box ends where the shortcut's does, 10 before the trailing
    // edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) painter.setOpacity(0.5);
        const QColor colour = secondaryColor(palette());
        paintSymbol(painter, QStringLiteral("gearshape"), QRectF(10, 0, 18, height()),
                    symbolSide(13), colour);
        painter.setFont(kitFont(13, QFont::Medium));
        painter.setPen(colour);
        painter.drawText(QRectF(37, 0, width() - 47, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Settings"));
        painter.setFont(kitFont(10.5, QFont::Normal, FontDesign::rounded));
        painter.setPen(tertiaryColor(palette()));
        painter.drawText(QRectF(10, 0, width() - 20, height()), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Ctrl+,"));
    }
};

// A scroll area as tall as its content wants (Qt caps its wish at 24 lines), so the rail only
// scrolls its sections when the window is too short for them.
class SectionsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Before setWidget() there is no content to ask, so the base class answers until then.
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

} // namespace

// The array is built on the first call and lives until the program ends, so callers may keep the
// reference. The constructor and step() both read it, which keeps the order on screen and the
// order of the arrow keys the same.
const std::array<RailSection, 3>& railSections() {
    using enum SidebarItem;
    static const std::array<RailSection, 3> sections = {
        RailSection{QStringLiteral("Monitor"),
                    {overview, apps, cpu, memory, disk, network, gpu, battery, sensors}},
        RailSection{QStringLiteral("Fix"), {diagnose, cleanup}},
        RailSection{QStringLiteral("Tools"), {history, developer, agents}},
    };
    return sections;
}

// Shares go through percentText(), which multiplies by 100, so a battery at 0.8 reads "80%". A
// reading the machine does not have gives no badge rather than a zero.
std::optional<QString> railBadge(SidebarItem item, const Monitor& monitor) {
    const Snapshot& s = monitor.snapshot();
    switch (item) {
    case SidebarItem::cpu:
        return percentText(busyShare(s.cpu));
    case SidebarItem::memory:
        return percentText(memoryShare(s.memory));
    case SidebarItem::gpu:
        if (!s.gpu) return std::nullopt;
        return percentText(s.gpu->utilization);
    case SidebarItem::battery:
        if (!s.battery) return std::nullopt;
        return percentText(s.battery->percent);
    case SidebarItem::sensors:
        if (!s.sensors.cpuTemperature) return std::nullopt;
        return degreesText(*s.sensors.cpuTemperature);
    case SidebarItem::developer: {
        // The set counts processes, not ports: one process listening on three ports adds one to
        // the badge.
        std::set<std::int32_t> pids;
        for (const ListeningPort& port : monitor.ports())
            pids.insert(port.pid);
        if (pids.empty()) return std::nullopt;
        return QString::number(pids.size());
    }
    case SidebarItem::agents:
        if (monitor.agents().empty()) return std::nullopt;
        return QString::number(monitor.agents().size());
    default:
        return std::nullopt;
    }
}

// The processor's limit is higher than the one in vitalsStatus(): at a busy share of 0.87 the card
// already says "Working hard" while the row shows no dot yet.
bool railAlert(SidebarItem item, const Monitor& monitor) {
    const Snapshot& s = monitor.snapshot();
    switch (item) {
    case SidebarItem::cpu:
        return busyShare(s.cpu) > 0.9;
    case SidebarItem::memory:
        return s.memory.pressureLevel >= 2;
    case SidebarItem::sensors:
        return s.sensors.thermalState == "Serious" || s.sensors.thermalState == "Critical";
    default:
        return false;
    }
}

// The rows must exist before select() and refreshRows() run at the end, as both work on the map
// filled in the loop. Those two calls give the first state, because the signals connected just
// before report only later changes.
SidebarRail::SidebarRail(Monitor& monitor, AppState& app, QAction* settings, QWidget* parent)
    : QWidget(parent), monitor_(monitor), app_(app) {
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 12);
    column->setSpacing(4);

    // Brand: the mark and the name.
    auto* brand = new QHBoxLayout;
    brand->setContentsMargins(10, 40, 10, 14);
    brand->setSpacing(8);
    brand->addWidget(new BrandMark(26, this), 0, Qt::AlignVCenter);
    brand->addWidget(new KitLabel(QStringLiteral("Vellicor"),
                                  kitFont(17, QFont::Bold, FontDesign::rounded),
                                  LabelStyle::primary, this),
                     1, Qt::AlignVCenter);
    column->addLayout(brand);

    // The sections, scrolling when the window is too short for them.
    auto* scroll = new SectionsArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows are the rail's stop in the Tab order, not the area they scroll in.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A window too short for every row scrolls them, and says so with a scroll bar.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width, so the rows fill the column and need no horizontal
    // scrolling.
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::NoRole);
    scroll->viewport()->setAutoFillBackground(false);
    // Preferred lets the area shrink below its wish in a short window, while the expanding spacer
    // below takes the spare height in a tall one.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* sections = new QWidget;
    auto* list = new QVBoxLayout(sections);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    QFont titleFont = kitFont(10, QFont::DemiBold, FontDesign::rounded);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    bool first = true;
    // Each section becomes a caption and its rows in a layout of their own. The widgets are made
    // without a parent; they get one when their layouts join the list of the sections widget.
    for (const RailSection& section : railSections()) {
        // The extra gap stands between sections only, so the first caption starts at the top of
        // the list.
        if (!first) list->addSpacing(10);
        first = false;
        auto* group = new QVBoxLayout;
        group->setSpacing(2);
        auto* captionRow = new QHBoxLayout;
        captionRow->setContentsMargins(10, 0, 10, 4);
        captionRow->addWidget(
            new KitLabel(section.title.toUpper(), titleFont, LabelStyle::tertiary));
        group->addLayout(captionRow);
        for (SidebarItem item : section.items) {
            auto* row = new RailRow(item);
            // The page is captured by value, since the loop variable is gone by the time a click
            // arrives.
            connect(row, &QAbstractButton::clicked, this, [this, item] { app_.setSidebar(item); });
            connect(row, &RailRow::stepRequested, this, &SidebarRail::step);
            rows_[item] = row;
            group->addWidget(row);
        }
        list->addLayout(group);
    }
    // Takes any height left over in the viewport, so the rows keep to the top instead of spreading
    // out.
    list->addStretch(1);
    scroll->setWidget(sections);
    // Has to come after setWidget(), which turns the content's background fill on; set earlier, it
    // would be undone and the rail would get a background.
    sections->setAutoFillBackground(false);
    column->addWidget(scroll);

    // At least 8 high and growing, this spacer pushes the card and the settings link down to the
    // foot of the column.
    column->addSpacerItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));
    vitals_ = new VitalsCard(monitor_, app_, this);
    column->addWidget(vitals_);
    settingsLink_ = new SettingsLink(settings, this);
    column->addWidget(settingsLink_);

    connect(&app_, &AppState::sidebarChanged, this, &SidebarRail::select);
    connect(&monitor_, &Monitor::snapshotChanged, this, &SidebarRail::refreshRows);
    connect(&monitor_, &Monitor::portsChanged, this, &SidebarRail::refreshRows);
    connect(&monitor_, &Monitor::agentsChanged, this, &SidebarRail::refreshRows);
    select();
    refreshRows();
}

// Focus is noted while the old selection is being cleared and moved only after every row has its
// new state. If no row had the focus, it stays where it is, so choosing a page elsewhere does not
// pull the keyboard into the rail.
void SidebarRail::select() {
    bool railHasFocus = false;
    for (auto& [item, row] : rows_) {
        railHasFocus = railHasFocus || row->hasFocus();
        row->setSelected(item == app_.sidebar());
    }
    // A page chosen another way (a shortcut, a link) takes the rail's focus along with it.
    if (railHasFocus) rows_.at(app_.sidebar())->setFocus(Qt::OtherFocusReason);
}

// The sections are joined into one list, so a step crosses their borders: of the 14 pages, Down
// from sensors (index 8) goes to diagnose (9). Up on the first page and Down on the last are
// clamped and stay. The values -2 and 2 stand for the ends, not for two rows. A page not in the
// list counts as index 0.
void SidebarRail::step(int step) {
    std::vector<SidebarItem> order;
    for (const RailSection& section : railSections())
        order.insert(order.end(), section.items.begin(), section.items.end());
    const auto at = std::find(order.begin(), order.end(), app_.sidebar());
    const std::ptrdiff_t index = at == order.end() ? 0 : at - order.begin();
    const std::ptrdiff_t last = std::ptrdiff_t(order.size()) - 1;
    const std::ptrdiff_t next = step == -2  ? 0
                                : step == 2 ? last
                                            : std::clamp(index + step, std::ptrdiff_t(0), last);
    const SidebarItem item = order[std::size_t(next)];
    app_.setSidebar(item);
    // The focus moves along, so the next key goes on from the new row, which a short window
    // scrolls into view.
    RailRow* row = rows_.at(item);
    row->setFocus(Qt::TabFocusReason);
    // The margin of 4 leaves a little room above or below the row after scrolling.
    if (auto* area = findChild<QScrollArea*>()) area->ensureWidgetVisible(row, 0, 4);
}

// All three monitor signals end here and recompute every row, whichever list changed; rows whose
// badge and alert stay equal ignore the call.
void SidebarRail::refreshRows() {
    for (auto& [item, row] : rows_) {
        row->setBadge(railBadge(item, monitor_));
        row->setAlert(railAlert(item, monitor_));
    }
}

bool SidebarRail::animating() const {
    for (const auto& [item, row] : rows_)
        if (row->animating()) return true;
    return false;
}

} // namespace vellicor
