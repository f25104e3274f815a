/*
 * Shows one metric in a tray popover: figures, fan rows, a chart, detail rows, the top apps and a
 * footer of actions. Free functions turn the metric and a snapshot into plain values, and
 * MetricPopover puts these into widgets. On each new snapshot, refresh works out the values and
 * their Shape, calls build only when the Shape differs from the last one, and then writes the
 * values into the widgets. The chart's points arrive by a signal of their own. The footer is made
 * once, in the constructor, and acts through the environment passed in.
 */
#include "app/tray/MetricPopover.h"

#include "app/AppState.h"
#include "app/MenuCommands.h"
#include "app/MenuMetricTint.h"
#include "app/tray/StatusImage.h"
#include "model/Formatters.h"
#include "sampling/Monitor.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"
#include "ui/kit/UsageBar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vellicor {

namespace {

constexpr int padding = 14;
// Used for the outer column, for body_ and for each rebuilt section, so that the gaps inside a
// section match those around it.
constexpr int spacing = 12;
constexpr double chartHeight = 70;
// The room between the figures of a row and between the footer's buttons; a row nested in
// the column would otherwise take the column's 12.
constexpr int rowSpacing = 8;

// fromStdString reads the bytes as UTF-8, so names and signs beyond ASCII come through.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QString percent(double share) {
    return text(formatFixed(100 * share, 0)) + QLatin1Char('%');
}

QString bytes(double b) {
    return text(formatBytes(b));
}

QString rate(double bytesPerSecond) {
    return text(formatRate(bytesPerSecond));
}

// The parentheses make the unit follow either form: 54°C with a reading, —C without one.
QString degrees(std::optional<double> celsius) {
    return (celsius ? text(formatFixed(*celsius, 0)) + QStringLiteral("°") : QStringLiteral("—")) +
           QLatin1Char('C');
}

// Only levels 2 and 4 have names of their own; any other number reads as Normal.
QString memoryPressure(std::int64_t level) {
    if (level == 2) return QStringLiteral("Warning");
    if (level == 4) return QStringLiteral("Critical");
    return QStringLiteral("Normal");
}

double fanFraction(const FanStats& fan) {
    // Also true when a limit is NaN, so the division below has a positive divisor. With limits of
    // 1000 and 5000, 2000 rpm fills 1000 / 4000 = 0.25 of the bar.
    if (!(fan.maxRPM > fan.minRPM)) return 0;
    const double f = (fan.rpm - fan.minRPM) / (fan.maxRPM - fan.minRPM);
    return std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
}

QString compactBytes(double b) {
    return text(formatBytesCompact(b));
}

// One line of the top apps: icon, name, and the figure it was ranked by. No click action;
// its context menu quits the app, gently or by force.
class AppRow : public QWidget {
public:
    // Starts out blank; setApp must be called before the row has anything to show. The monitor is
    // held by reference and must outlive the row.
    AppRow(Monitor& monitor, QWidget* parent) : QWidget(parent), monitor_(monitor) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(7);
        icon_ = new AppIconView(std::nullopt, 15, this);
        name_ = new KitLabel(QString(), kitFont(12), LabelStyle::primary, this);
        value_ = new KitLabel(QString(), kitFont(12), LabelStyle::secondary, this);
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(icon_);
        // The name takes all the spare width, which pushes the figure to the right edge.
        row->addWidget(name_, 1);
        row->addWidget(value_);
    }

    void setApp(const AppUsage& app, MenuMetric ranking) {
        // Rows are reused by position, so a change in the ranking can hand this one a different
        // app. The icon is set again only then, while name and figure are written each time. The
        // test must come before app_ is overwritten, or it would find no difference.
        if (app.bundlePath != app_.bundlePath || app.id != app_.id) {
            icon_->setPath(app.bundlePath ? std::optional(text(*app.bundlePath)) : std::nullopt);
        }
        app_ = app;
        name_->setText(text(app.name));
        value_->setText(appValueText(ranking, app));
    }

    const AppUsage& app() const { return app_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        // The name comes from outside: an "&" in it must not become a shortcut marker.
        const QString name = menuText(text(app_.name));
        QAction* quit = menu.addAction(QStringLiteral("Quit ") + name);
        QAction* force = menu.addAction(QStringLiteral("Force Quit ") + name);
        // The open menu runs its own event loop, in which a new sample may give this row another
        // app. The copy makes sure that the app that quits is the one the menu named.
        const AppUsage app = app_;
        QAction* chosen = menu.exec(event->globalPos());
        // A menu dismissed without a choice returns null, which matches neither action.
        if (chosen == quit) monitor_.quit(app, false);
        if (chosen == force) monitor_.quit(app, true);
    }

private:
    Monitor& monitor_;
    AppUsage app_;
    AppIconView* icon_;
    KitLabel* name_;
    KitLabel* value_;
};

// One fan's name, speed bar and speed. The row holds no fan of its own; set writes all three parts
// each time.
class FanRowView : public QWidget {
public:
    explicit FanRowView(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        name_ = new KitLabel(QString(), kitFont(12), LabelStyle::secondary, this);
        bar_ = new UsageBar(0, systemColor(SystemColor::teal, appearanceOf(palette())), 5, this);
        speed_ = new KitLabel(QString(), kitFont(12), LabelStyle::primary, this);
        speed_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed width keeps the bars of several rows ending at the same place while the figures
        // change.
        speed_->setFixedWidth(70);
        row->addWidget(name_);
        row->addWidget(bar_, 1);
        row->addWidget(speed_);
    }

    void set(const PopoverFanRow& fan) {
        name_->setText(fan.name);
        bar_->setFraction(fan.fraction);
        speed_->setText(fan.speed);
    }

protected:
    // The bar keeps the colour it was given, and teal depends on the light or dark appearance, so
    // it has to be looked up again.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            bar_->setColor(systemColor(SystemColor::teal, appearanceOf(palette())));
        QWidget::changeEvent(event);
    }

private:
    KitLabel* name_;
    UsageBar* bar_;
    KitLabel* speed_;
};

// A hairline between the popover's content and its footer.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is read from the palette at each paint, so a palette change needs no handling
    // here.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(primaryColor(palette()), 0.12));
    }
};

} // namespace

// ---- what it shows ----

QString popoverTitle(MenuMetric metric) {
    switch (metric) {
    case MenuMetric::cpu:
        return QStringLiteral("CPU");
    case MenuMetric::memory:
        return QStringLiteral("Memory");
    case MenuMetric::gpu:
        return QStringLiteral("GPU");
    case MenuMetric::network:
        return QStringLiteral("Network");
    case MenuMetric::disk:
        return QStringLiteral("Disk");
    case MenuMetric::battery:
        return QStringLiteral("Battery & Power");
    case MenuMetric::temperature:
        return QStringLiteral("Temperature");
    case MenuMetric::fans:
        return QStringLiteral("Fans");
    }
    return {};
}

// The colour is the figure's own accent; nullopt means the palette's primary colour, which
// applyFigureColors fills in later so that it can follow a palette change. The labels and their
// number depend on the metric alone, except that a missing battery gives no figures at all.
std::vector<PopoverFigure> popoverFigures(MenuMetric metric, const Snapshot& s) {
    switch (metric) {
    case MenuMetric::cpu:
        // Capped at 100%, as in the tray item; the system share next to it is shown as it comes.
        return {{QStringLiteral("Total"), percent(std::min(1.0, s.cpu.user + s.cpu.system)),
                 Palette::blue()},
                {QStringLiteral("System"), percent(s.cpu.system), std::nullopt},
                {QStringLiteral("Load"), text(formatFixed(s.cpu.load1, 2)), std::nullopt}};
    case MenuMetric::memory:
        return {{QStringLiteral("Used"), bytes(double(s.memory.used())), Palette::purple()},
                {QStringLiteral("Pressure"), memoryPressure(s.memory.pressureLevel), std::nullopt},
                {QStringLiteral("Swap"), bytes(double(s.memory.swapUsed)), std::nullopt}};
    case MenuMetric::gpu:
        // Without a GPU reading both figures show zero, so the popover keeps its layout.
        return {{QStringLiteral("Utilization"), percent(s.gpu ? s.gpu->utilization : 0),
                 Palette::magenta()},
                {QStringLiteral("Memory"), bytes(s.gpu ? double(s.gpu->memoryInUse) : 0),
                 std::nullopt}};
    case MenuMetric::network:
        return {{QStringLiteral("Download"), rate(s.network.inRate), Palette::teal()},
                {QStringLiteral("Upload"), rate(s.network.outRate), Palette::pink()}};
    case MenuMetric::disk:
        return {{QStringLiteral("Read"), rate(s.disk.readRate), Palette::teal()},
                {QStringLiteral("Write"), rate(s.disk.writeRate), Palette::amber()}};
    case MenuMetric::battery: {
        // popoverNote supplies the line that is shown in place of the figures.
        if (!s.battery) return {};
        const BatteryStats& b = *s.battery;
        // Power shows the system's figure or a dash; unlike the tray text, it does not fall back
        // on the battery's own watts.
        return {{QStringLiteral("Charge"), percent(b.percent), Palette::green()},
                {QStringLiteral("Power"),
                 b.systemWatts ? text(formatFixed(*b.systemWatts, 1)) + QStringLiteral(" W")
                               : QStringLiteral("—"),
                 std::nullopt},
                {QStringLiteral("Health"), percent(b.health), std::nullopt}};
    }
    // Both metrics show the same three figures, and popoverFanRows adds the same fan rows to both.
    case MenuMetric::temperature:
    case MenuMetric::fans:
        return {{QStringLiteral("CPU"), degrees(s.sensors.cpuTemperature), Palette::orange()},
                {QStringLiteral("GPU"), degrees(s.sensors.gpuTemperature), std::nullopt},
                {QStringLiteral("State"), text(s.sensors.thermalState), std::nullopt}};
    }
    return {};
}

// Gives the labelled lines under the chart. The labels are part of the Shape that refresh
// compares, so a label that changes causes a rebuild, while a value that changes does not.
std::vector<PopoverRow> popoverRows(MenuMetric metric, const Snapshot& s) {
    switch (metric) {
    case MenuMetric::network:
        if (s.network.localAddress)
            return {{QStringLiteral("Local address"), text(*s.network.localAddress)}};
        return {};
    case MenuMetric::disk:
        // Only the volume mounted at the root is shown; if there is none, the row is left out.
        for (const VolumeStats& v : s.disk.volumes)
            if (v.path == "/")
                return {{QStringLiteral("Free on ") + text(v.name), bytes(double(v.available))}};
        return {};
    case MenuMetric::battery: {
        if (!s.battery) return {};
        const BatteryStats& b = *s.battery;
        // On the adapter without charging there is no time to count down, so the text says so
        // instead of giving minutes.
        const QString remaining = b.onAC && !b.isCharging ? QStringLiteral("On power adapter")
                                                          : text(formatMinutes(b.minutesRemaining));
        // The first label changes when charging starts or stops, and with it the Shape, so refresh
        // builds the section anew at that moment.
        return {
            {b.isCharging ? QStringLiteral("Until full") : QStringLiteral("Remaining"), remaining},
            {QStringLiteral("Cycle count"), QString::number(b.cycleCount)}};
    }
    default:
        return {};
    }
}

std::optional<QString> popoverNote(MenuMetric metric, const Snapshot& s) {
    if (metric == MenuMetric::battery && !s.battery)
        return QStringLiteral("No battery in this computer.");
    return std::nullopt;
}

std::vector<PopoverFanRow> popoverFanRows(MenuMetric metric, const Snapshot& s) {
    if (metric != MenuMetric::temperature && metric != MenuMetric::fans) return {};
    std::vector<PopoverFanRow> rows;
    // The index counts from 0 and the name from 1, so index 0 is Fan 1. A speed below 1 rpm reads
    // as Off.
    for (const FanStats& f : s.sensors.fans)
        rows.push_back({QStringLiteral("Fan ") + QString::number(f.index + 1), fanFraction(f),
                        f.rpm < 1 ? QStringLiteral("Off")
                                  : text(formatFixed(f.rpm, 0)) + QStringLiteral(" rpm")});
    return rows;
}

// Describes the chart without making it: the series with their colours and getters, the top of the
// scale and the format of its labels. Shares have a fixed top of 1.0, that is 100%, while rates
// and temperatures pass no top.
std::optional<PopoverChart> popoverChart(MenuMetric metric) {
    const auto compact = [](double v) { return compactBytes(v); };
    switch (metric) {
    case MenuMetric::cpu:
        return PopoverChart{{{QStringLiteral("CPU"), Palette::blue(),
                              [](const MetricPoint& p) { return std::optional(p.cpu); }}},
                            1.0,
                            chartPercentFormat};
    case MenuMetric::memory:
        return PopoverChart{{{QStringLiteral("Memory"), Palette::purple(),
                              [](const MetricPoint& p) { return std::optional(p.memory); }}},
                            1.0,
                            chartPercentFormat};
    case MenuMetric::gpu:
        return PopoverChart{{{QStringLiteral("GPU"), Palette::magenta(),
                              [](const MetricPoint& p) { return std::optional(p.gpu); }}},
                            1.0,
                            chartPercentFormat};
    case MenuMetric::network:
        return PopoverChart{{{QStringLiteral("In"), Palette::teal(),
                              [](const MetricPoint& p) { return std::optional(p.netIn); }},
                             {QStringLiteral("Out"), Palette::pink(),
                              [](const MetricPoint& p) { return std::optional(p.netOut); }}},
                            std::nullopt,
                            compact};
    case MenuMetric::disk:
        return PopoverChart{{{QStringLiteral("Read"), Palette::teal(),
                              [](const MetricPoint& p) { return std::optional(p.diskRead); }},
                             {QStringLiteral("Write"), Palette::amber(),
                              [](const MetricPoint& p) { return std::optional(p.diskWrite); }}},
                            std::nullopt,
                            compact};
    // The battery is the one metric listed here without a chart; build then leaves chart_ null.
    case MenuMetric::battery:
        return std::nullopt;
    case MenuMetric::temperature:
    case MenuMetric::fans:
        return PopoverChart{{{QStringLiteral("CPU"), Palette::orange(),
                              [](const MetricPoint& p) { return p.cpuTemp; }}},
                            std::nullopt,
                            [](double v) { return text(formatFixed(v, 0)) + QStringLiteral("°"); }};
    }
    return std::nullopt;
}

// Tells which metric the top apps are ranked by, or nullopt for no list. GPU has none, and network
// has one only while per-app network figures are switched on. Temperature and fans rank by CPU,
// and the rest rank by themselves.
std::optional<MenuMetric> topAppsRanking(MenuMetric metric, bool perAppNetwork) {
    switch (metric) {
    case MenuMetric::gpu:
        return std::nullopt;
    case MenuMetric::network:
        return perAppNetwork ? std::optional(metric) : std::nullopt;
    case MenuMetric::temperature:
    case MenuMetric::fans:
        return MenuMetric::cpu;
    default:
        return metric;
    }
}

// Takes the ranking and not the popover's metric, so a temperature popover shows CPU percentages.
// For network and disk the two directions are added: 300 in and 100 out count as a rate of 400.
QString appValueText(MenuMetric ranking, const AppUsage& app) {
    switch (ranking) {
    case MenuMetric::memory:
        return bytes(double(app.memory));
    case MenuMetric::network:
        return rate(app.netIn + app.netOut);
    case MenuMetric::disk:
        return rate(app.diskRead + app.diskWrite);
    case MenuMetric::battery:
        return text(formatFixed(app.energy, 1)) + QStringLiteral(" W");
    default:
        return text(formatPercent(app.cpu));
    }
}

// Maps a metric to the page of the main window that openPage shows. Temperature and fans share the
// sensors page.
SidebarItem popoverPage(MenuMetric metric) {
    switch (metric) {
    case MenuMetric::cpu:
        return SidebarItem::cpu;
    case MenuMetric::memory:
        return SidebarItem::memory;
    case MenuMetric::gpu:
        return SidebarItem::gpu;
    case MenuMetric::network:
        return SidebarItem::network;
    case MenuMetric::disk:
        return SidebarItem::disk;
    case MenuMetric::battery:
        return SidebarItem::battery;
    case MenuMetric::temperature:
    case MenuMetric::fans:
        return SidebarItem::sensors;
    }
    return SidebarItem::overview;
}

// ---- the view ----

MetricPopover::MetricPopover(MenuMetric metric, PopoverEnvironment env, QWidget* parent)
    : QWidget(parent), metric_(metric), env_(std::move(env)) {
    // The parameter env has been moved from by now, so everything below must use env_.
    setFixedWidth(popoverWidth);
    setWindowTitle(popoverTitle(metric));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    // Header: the metric's badge and title.
    auto* header = new QHBoxLayout;
    header->setSpacing(rowSpacing);
    header->addWidget(new IconBadge(metricSymbol(metric), tint(metric), 22, this));
    header->addWidget(
        new KitLabel(popoverTitle(metric), kitFont(14, QFont::DemiBold), LabelStyle::primary, this),
        1);
    column->addLayout(header);

    // The metric's own elements, each a direct child of the column.
    body_ = new QVBoxLayout;
    // Stays in place for the popover's whole life; build swaps the single section widget inside
    // it, and the header and footer are left alone.
    body_->setSpacing(spacing);
    column->addLayout(body_);

    column->addWidget(new Divider(this));

    // Footer.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(rowSpacing);
    auto small = [this](const QString& title) {
        auto* button = new QPushButton(title, this);
        button->setFont(kitFont(11.5));
        // Inside a dialog, an auto-default button would answer the Enter key.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* open = small(QStringLiteral("Open Vellicor"));
    connect(open, &QPushButton::clicked, this, &MetricPopover::openPage);
    QPushButton* slow = small(menuText(QStringLiteral("Why Is It Slow?")));
    connect(slow, &QPushButton::clicked, this, &MetricPopover::openDiagnosis);
    footer->addWidget(open);
    footer->addWidget(slow);
    footer->addStretch(1);

    more_ = new QToolButton(this);
    more_->setAutoRaise(true);
    // A plain press opens the menu, as the button has no action of its own.
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    more_->setIconSize(QSize(16, 16));
    more_->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), secondaryColor(palette()), 16));
    more_->setAccessibleName(QStringLiteral("More"));
    // Removes the small arrow that Qt draws on a tool button with a menu, which would crowd the
    // icon.
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // setMenu does not take ownership, so the button is made the menu's parent in order to delete
    // it.
    auto* menu = new QMenu(more_);
    QAction* settings = menu->addAction(QStringLiteral("Settings…"));
    // The state is read once, here; openSettings checks it again when the entry is chosen.
    settings->setEnabled(env_.settings && env_.settings->isEnabled());
    connect(settings, &QAction::triggered, this, &MetricPopover::openSettings);
    QAction* updates = menu->addAction(QStringLiteral("Check for Updates…"));
    updates->setEnabled(env_.checkForUpdates && env_.checkForUpdates->isEnabled());
    connect(updates, &QAction::triggered, this, &MetricPopover::checkForUpdates);
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Quit Vellicor"));
    connect(quit, &QAction::triggered, this, &MetricPopover::quitApp);
    more_->setMenu(menu);
    footer->addWidget(more_);
    column->addLayout(footer);

    // Fills the popover before it is first shown, which also runs the first build. It needs body_
    // and so has to come after the layout above.
    refresh();
    connect(&env_.monitor, &Monitor::snapshotChanged, this, &MetricPopover::refresh);
    connect(&env_.monitor, &Monitor::pointsChanged, this, &MetricPopover::refreshPoints);
    // This preference decides whether the network popover has a list of top apps, so the change
    // shows at once and does not wait for the next sample.
    connect(&env_.prefs, &Prefs::perAppNetworkChanged, this, &MetricPopover::refresh);
}

std::vector<QWidget*> MetricPopover::topAppRows() const {
    return appRows_;
}

std::vector<MetricPoint> MetricPopover::chartPoints() const {
    const auto& all = env_.monitor.points();
    // Limits the count to what exists, so that the start of the range cannot fall before the first
    // point.
    const std::size_t n = std::min(all.size(), popoverChartPoints);
    return {all.end() - std::ptrdiff_t(n), all.end()};
}

void MetricPopover::refreshPoints() {
    // The battery popover has no chart, so chart_ may be null. A new chart gets its points from
    // build, and after that only from here.
    if (chart_) chart_->setPoints(chartPoints());
}

void MetricPopover::refresh() {
    const Snapshot& s = env_.monitor.snapshot();
    const std::vector<PopoverFigure> figures = popoverFigures(metric_, s);
    const std::vector<PopoverRow> rows = popoverRows(metric_, s);
    const std::vector<PopoverFanRow> fans = popoverFanRows(metric_, s);
    const std::optional<QString> note = popoverNote(metric_, s);
    // Set before the Shape is made, since it decides whether there is a list of top apps;
    // fillTopApps reads it as well.
    ranking_ = topAppsRanking(metric_, env_.prefs.perAppNetwork());

    // Holds what decides which widgets are needed: counts, flags and row labels, but no values. If
    // a second fan appears, fans goes from 1 to 2 and the section is rebuilt; if its speed
    // changes, only the text and the bar are.
    Shape shape{.figures = figures.size(),
                .fans = fans.size(),
                .note = note.has_value(),
                .topApps = ranking_.has_value()};
    for (const PopoverRow& r : rows)
        shape.rowLabels.push_back(r.label);
    // After this line the widget lists are as long as the value lists and in the same order, which
    // the indexed loops below rely on.
    if (!built_ || shape != shape_) build(shape);

    for (std::size_t i = 0; i < figures.size(); ++i) {
        figures_[i]->setValue(figures[i].value);
        figureColors_[i] = figures[i].color;
    }
    // Comes after the loop because it reads the colours that the loop has just stored.
    applyFigureColors();
    for (std::size_t i = 0; i < rows.size(); ++i)
        static_cast<InfoRow*>(rows_[i])->setValue(rows[i].value);
    // The unchecked cast holds because build puts only FanRowView objects into fanRows_; the same
    // goes for InfoRow and rows_.
    for (std::size_t i = 0; i < fans.size(); ++i)
        static_cast<FanRowView*>(fanRows_[i])->set(fans[i]);
    // note_ exists just when the Shape says there is a note, so the dereference has a value.
    if (note_) note_->setText(*note);
    // The list may be empty; the heading then stands without rows.
    if (ranking_) fillTopApps(env_.monitor.topApps(*ranking_, popoverTopApps));
}

// Replaces the whole section with fresh widgets for the given Shape. The texts of rows, fans and
// note start empty and the list of apps has only its heading, so refresh must fill them right
// afterwards.
void MetricPopover::build(const Shape& shape) {
    shape_ = shape;
    built_ = true;
    // Deleting the section deletes all the widgets in it, so every pointer and list below has to
    // be reset before anything uses it. On the first build there is no section yet.
    if (section_) {
        body_->removeWidget(section_);
        delete section_;
    }
    figures_.clear();
    figureColors_.clear();
    rows_.clear();
    fanRows_.clear();
    appRows_.clear();
    note_ = nullptr;
    chart_ = nullptr;
    topApps_ = nullptr;
    topAppsList_ = nullptr;

    section_ = new QWidget(this);
    auto* column = new QVBoxLayout(section_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    body_->addWidget(section_);

    const Snapshot& s = env_.monitor.snapshot();
    if (shape.figures > 0) {
        auto* line = new QHBoxLayout;
        line->setSpacing(rowSpacing);
        // Computed from the snapshot that refresh has just used, so the number of figures agrees
        // with the Shape.
        for (const PopoverFigure& f : popoverFigures(metric_, s)) {
            auto* stat = new BigStat(env_.theme, f.label, f.value, std::nullopt,
                                     f.color.value_or(primaryColor(palette())), section_);
            // Both lists grow together, so that an index means the same figure in each. The colour
            // is stored while still optional, to remember which figures follow the palette.
            figures_.push_back(stat);
            figureColors_.push_back(f.color);
            line->addWidget(stat);
        }
        column->addLayout(line);
    }
    for (std::size_t i = 0; i < shape.fans; ++i) {
        auto* fan = new FanRowView(section_);
        fanRows_.push_back(fan);
        column->addWidget(fan);
    }
    // Not part of the Shape, because whether there is a chart depends only on the metric, which is
    // set at construction.
    if (std::optional<PopoverChart> chart = popoverChart(metric_)) {
        chart_ = new LiveChart(chartPoints(), std::move(chart->series), chart->top, chartHeight,
                               false, chart->format, section_);
        column->addWidget(chart_);
    }
    for (const QString& label : shape.rowLabels) {
        // The label is fixed here and only the value is set later, which is why the Shape compares
        // labels and not just their number.
        auto* row = new InfoRow(label, QString(), std::nullopt, section_);
        rows_.push_back(row);
        column->addWidget(row);
    }
    if (shape.note) {
        note_ = new KitLabel(QString(), kitFont(12.5), LabelStyle::secondary, section_);
        column->addWidget(note_);
    }
    if (shape.topApps) {
        topApps_ = new QWidget(section_);
        topAppsList_ = new QVBoxLayout(topApps_);
        topAppsList_->setContentsMargins(0, 0, 0, 0);
        topAppsList_->setSpacing(5);
        // The heading is the first item of the list's layout, so rows added by fillTopApps come
        // below it.
        topAppsList_->addWidget(new CapsLabel(QStringLiteral("Top apps"), std::nullopt, topApps_));
        column->addWidget(topApps_);
    }
}

void MetricPopover::fillTopApps(const std::vector<AppUsage>& apps) {
    // Rows are added and removed at the end and otherwise reused: with five rows and three apps,
    // the last two are deleted and the first three get the new apps. Deleting a widget also takes
    // it out of its layout.
    while (appRows_.size() > apps.size()) {
        delete appRows_.back();
        appRows_.pop_back();
    }
    while (appRows_.size() < apps.size()) {
        auto* row = new AppRow(env_.monitor, topApps_);
        topAppsList_->addWidget(row);
        appRows_.push_back(row);
    }
    // Needs a ranking; the one caller checks for it first.
    for (std::size_t i = 0; i < apps.size(); ++i)
        static_cast<AppRow*>(appRows_[i])->setApp(apps[i], *ranking_);
}

// Called after each refresh and on a palette change. Figures with an accent get the same colour
// again, and the others take the palette's present primary colour.
void MetricPopover::applyFigureColors() {
    const QColor primary = primaryColor(palette());
    for (std::size_t i = 0; i < figures_.size(); ++i)
        figures_[i]->figure()->setColor(figureColors_[i].value_or(primary));
}

void MetricPopover::changeEvent(QEvent* event) {
    // Figure colours and the button's icon are fixed when they are set, so a new palette reaches
    // them only through here.
    if (event->type() == QEvent::PaletteChange) {
        applyFigureColors();
        more_->setIcon(
            symbolIcon(QStringLiteral("ellipsis.circle"), secondaryColor(palette()), 16));
    }
    QWidget::changeEvent(event);
}

void MetricPopover::openPage() {
    // The popover closes before the main window is shown. It must still exist after closePopover
    // returns, since env_ and metric_ are read on the next line.
    if (env_.closePopover) env_.closePopover();
    env_.app.show(popoverPage(metric_));
}

void MetricPopover::openDiagnosis() {
    if (env_.closePopover) env_.closePopover();
    env_.app.show(SidebarItem::diagnose);
}

void MetricPopover::openSettings() {
    // Taken before the popover closes, so that nothing is read from the popover afterwards. The
    // QPointer turns null if the action is destroyed in the meantime.
    QPointer<QAction> settings = env_.settings;
    if (env_.closePopover) env_.closePopover();
    if (settings && settings->isEnabled()) settings->trigger();
}

void MetricPopover::checkForUpdates() {
    // The popover stays open: the check reports by itself.
    if (env_.checkForUpdates && env_.checkForUpdates->isEnabled()) env_.checkForUpdates->trigger();
}

// The call is queued, so it runs from the event loop once the menu's handler has returned. Its
// lambda captures nothing and so does not depend on the popover.
void MetricPopover::quitApp() {
    // The way Ctrl+Q quits: the event loop ends and what follows it (the last history
    // writes) still runs.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace vellicor
