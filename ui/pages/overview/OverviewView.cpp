#include "ui/pages/overview/OverviewView.h"

#include "app/AppState.h"
#include "fix/cleanup/CleanupScanner.h"
#include "fix/diagnosis/Uptime.h"
#include "platform/BootTime.h"
#include "platform/FullUserName.h"
#include "sampling/Monitor.h"
#include "ui/kit/ActionTile.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/ScrollingPage.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/overview/HeartbeatView.h"
#include "ui/pages/overview/HeroCard.h"
#include "ui/pages/overview/MetricCard.h"
#include "ui/pages/overview/MetricGrid.h"
#include "ui/pages/overview/OverviewFigures.h"
#include "ui/pages/resources/AdaptiveGridLayout.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <chrono>

namespace vellicor {

OverviewView::Sources OverviewView::Sources::machine(CleanupScanner* cleanup) {
    LinuxFullUserName name;
    LinuxBootTime boot;
    return {.cleanup = cleanup, .fullName = name.fullName(), .bootTime = boot.bootTime()};
}

OverviewView::OverviewView(const PageEnvironment& env, Sources sources, QWidget* parent)
    : QScrollArea(parent), env_(env), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("overview"));
    auto* column = makeScrollingPage(*this, margin, spacing);
    QWidget* page = column->parentWidget();

    hero_ = new HeroCard(page);
    column->addWidget(hero_);

    struct Tile {
        const char* title;
        const char* subtitle;
        const char* symbol;
        QColor color;
        SidebarItem target;
    };
    const Tile tiles[] = {
        {"Why is it slow?", "Check in one click", "stethoscope", Palette::red(),
         SidebarItem::diagnose},
        {"Free up space", "Developer caches", "sparkles", Palette::cyan(), SidebarItem::cleanup},
        {"Busiest apps", "\u2014", "flame.fill", tint(SidebarItem::apps), SidebarItem::apps},
        {"History", "What used what, and when", "clock.arrow.circlepath", Palette::emerald(),
         SidebarItem::history},
    };
    // The tiles share a row while each keeps room for its title, else two rows of two.
    auto* tileGrid = new QWidget(page);
    auto* tileRow = new AdaptiveGridLayout(minimumTileWidth, spacing, spacing, tileGrid);
    tileRow->setEvenRows(true);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles[i];
        tiles_[i] = new ActionTile(QString::fromUtf8(t.title), QString::fromUtf8(t.subtitle),
                                   QString::fromUtf8(t.symbol), t.color, std::nullopt, false, page);
        // The tiles only change the page; they do not bring the window forward.
        AppState& app = env_.app;
        const SidebarItem target = t.target;
        connect(tiles_[i], &QAbstractButton::clicked, this,
                [&app, target] { app.setSidebar(target); });
        // The subtitle is also the tile's accessible description: screen readers say it after
        // the title, and the page compares against it before it changes a subtitle.
        tiles_[i]->setAccessibleDescription(QString::fromUtf8(t.subtitle));
        tileRow->addWidget(tiles_[i]);
    }
    column->addWidget(tileGrid);

    grid_ = new MetricGrid(page);
    connect(grid_, &MetricGrid::opened, this,
            [this](SidebarItem target) { env_.app.setSidebar(target); });
    column->addWidget(grid_);

    panel_ = new vellicor::Panel(QStringLiteral("Busiest right now"), QStringLiteral("flame.fill"),
                                 tint(SidebarItem::apps), std::nullopt, page);
    busiest_ = new AppTable(env_, /*compact=*/true);
    panel_->addContent(busiest_);
    column->addWidget(panel_);
    column->addStretch(1);

    connect(&env_.monitor, &Monitor::snapshotChanged, this, &OverviewView::takeSnapshot);
    connect(&env_.monitor, &Monitor::pointsChanged, this, &OverviewView::takePoints);
    if (sources_.cleanup)
        connect(sources_.cleanup, &CleanupScanner::itemsChanged, this, &OverviewView::takeCleanup);
    takeSnapshot();
    takePoints();
    takeCleanup();
}

void OverviewView::takeSnapshot() {
    const Snapshot& s = env_.monitor.snapshot();
    const Time current = sources_.clock();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(current.time_since_epoch());
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms.count());
    // The locale's date pattern is costly to look up: only a new day writes the line again.
    if (local.date() != shownDate_) {
        shownDate_ = local.date();
        hero_->setDate(dateLine(shownDate_));
    }
    hero_->setGreeting(greetingLine(local.time().hour(), sources_.fullName));
    hero_->setSummary(overviewSummary(s, env_.monitor));
    hero_->setStats(heroStats(s, uptimeDays(sources_.bootTime, current)));

    const std::vector<AppUsage> top = env_.monitor.topApps(MenuMetric::cpu, busiestCount);
    const QString busiest = busiestSubtitle(top);
    if (busiest != tiles_[2]->accessibleDescription()) {
        tiles_[2]->setSubtitle(busiest);
        tiles_[2]->setAccessibleDescription(busiest);
    }
    busiest_->setApps(top);
    showCards();
}

void OverviewView::takePoints() {
    hero_->heartbeat()->setValues(heartbeatValues(env_.monitor.points()));
    showCards();
}

void OverviewView::showCards() {
    grid_->setCards(overviewMetricCards(env_.monitor.snapshot(), env_.monitor.points()));
    // Tab goes through the page as it reads: the cards come before the busiest list below
    // them, which was made first.
    if (grid_->cards().empty()) return;
    QWidget* last = grid_->cards().back();
    if (last != lastCard_) {
        lastCard_ = last;
        QWidget::setTabOrder(last, busiest_);
    }
}

void OverviewView::takeCleanup() {
    const QString subtitle = sources_.cleanup ? cleanupSubtitle(sources_.cleanup->items())
                                              : QStringLiteral("Developer caches");
    if (subtitle == tiles_[1]->accessibleDescription()) return;
    tiles_[1]->setSubtitle(subtitle);
    tiles_[1]->setAccessibleDescription(subtitle);
}

void OverviewView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    scanOnAppear();
}

void OverviewView::scanOnAppear() {
    // At most one scan per run from here: none once a scan has finished, none while one runs
    // (the Dev Cleanup page may have started it).
    CleanupScanner* scanner = sources_.cleanup;
    if (!scanner || scanner->scannedAt() || scanner->scanning()) return;
    scanner->scan();
}

} // namespace vellicor
