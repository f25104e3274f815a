#pragma once

// The overview page, where the main window opens: the hero card (date, greeting, a sentence
// on how the machine is doing, its figures and the heartbeat line), four action tiles that
// lead to the diagnosis, Dev Cleanup, Apps and History pages, the grid of metric cards and
// the busiest apps. The first time it appears in a run with no Dev Cleanup scan finished or
// running, it starts one, so the "Free up space" tile can say what it found.
//
// Every published sample updates the page in place: texts, figures and charts change where
// they differ, and cards are made or removed only when a reading appears or goes.

#include "app/PageEnvironment.h"
#include "model/Time.h"

#include <QDate>
#include <QPointer>
#include <QScrollArea>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vellicor {

class ActionTile;
class AppTable;
class CleanupScanner;
class HeroCard;
class MetricGrid;
class Panel;

class OverviewView : public QScrollArea {
    Q_OBJECT
public:
    // What the page reads besides its environment.
    struct Sources {
        // The shared Dev Cleanup scanner; none: no scan, and the tile names the caches.
        CleanupScanner* cleanup = nullptr;
        // The user's full name as the user database has it; empty: no name in the greeting.
        std::string fullName;
        // When the machine started, seconds since 1970; none: no "Up" figure.
        std::optional<std::int64_t> bootTime;
        // The current time.
        std::function<Time()> clock = [] { return now(); };

        // This user's name and this machine's boot time, read now, with `cleanup`.
        static Sources machine(CleanupScanner* cleanup);
    };

    OverviewView(const PageEnvironment& env, Sources sources, QWidget* parent = nullptr);

    HeroCard* hero() const { return hero_; }
    const std::array<ActionTile*, 4>& tiles() const { return tiles_; }
    MetricGrid* grid() const { return grid_; }
    vellicor::Panel* busiestPanel() const { return panel_; }
    AppTable* busiest() const { return busiest_; }

    static constexpr int margin = 16;
    static constexpr int spacing = 12;
    // The least width of an action tile, room for its icon and its longest fixed line; where
    // four of them do not fit, they stand two by two.
    static constexpr int minimumTileWidth = 220;
    // How many apps the busiest panel lists.
    static constexpr int busiestCount = 6;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeSnapshot();
    void takePoints();
    void takeCleanup();
    void showCards();
    void scanOnAppear();

    PageEnvironment env_;
    Sources sources_;
    QDate shownDate_;
    HeroCard* hero_;
    std::array<ActionTile*, 4> tiles_{};
    MetricGrid* grid_;
    vellicor::Panel* panel_;
    // The busiest apps, in the apps table's compact form.
    AppTable* busiest_;
    QPointer<QWidget> lastCard_; // the card Tab leaves for the busiest list
};

} // namespace vellicor
