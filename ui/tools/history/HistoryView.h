#pragma once

// The History page: what the machine did over a past period. Two modes: "Apps", the per-app
// history (AppHistoryView), and "Whole computer", a column of charts of the whole machine's CPU,
// memory, network and disk and, where the history holds them, GPU, power and CPU temperature.
// A row of range buttons chooses how far back it looks, from 1 hour up to what the retention
// setting keeps.
//
// The whole-machine points (at most 400, the store averaging longer periods into buckets) are
// read when the page first shows and whenever the range changes, not when the mode changes;
// the Apps mode gets them too, for its chart of busy minutes. The page writes nothing.

#include "app/PageEnvironment.h"
#include "model/MetricPoint.h"
#include "ui/tools/history/AppHistoryView.h"
#include "ui/tools/history/HistoryRange.h"

#include <QScrollArea>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class WorkPool;

class AppHistoryStore;
class HistoryStore;
class PageHeader;
class SegmentedPicker;

// Where the History page reads from. The app's are its two stores, the environment's work pool
// and the system clock; tests hand in stores over folders of their own, a pool to wait on and
// a loader that holds a load back. The stores must outlive the loads handed to the pool.
struct HistorySources {
    const HistoryStore& minutes;
    const AppHistoryStore& apps;
    WorkPool* pool = nullptr;        // none: the environment's
    AppHistoryView::Clock clock;     // none: the system clock
    AppHistoryView::Loader loadApps; // none: `loadAppHistoryData` over `apps`
};

// The ranges the retention setting allows, in order: every range no longer than
// max(days, 1) days (and a second).
std::vector<HistoryRange> offeredHistoryRanges(std::int64_t historyDays);

class HistoryView : public QScrollArea {
    Q_OBJECT
public:
    enum class Mode { apps, mac };

    // The points most the page reads for a period.
    static constexpr std::int64_t maxPoints = 400;

    HistoryView(const PageEnvironment& env, HistorySources sources, Mode mode = Mode::apps,
                HistoryRange range = HistoryRange::day, std::vector<MetricPoint> points = {},
                QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    HistoryRange range() const { return range_; }
    // A new range reads the points anew (and the Apps mode its history).
    void setRange(HistoryRange range);
    const std::vector<MetricPoint>& points() const { return points_; }
    std::vector<HistoryRange> offeredRanges() const;

    // Reads the whole-machine points of the range, on this thread.
    void reloadPoints();

    // ---- what the page shows, for its checks ----
    PageHeader* header() const { return header_; }
    SegmentedPicker* modePicker() const { return modePicker_; }
    SegmentedPicker* rangePicker() const { return rangePicker_; }
    AppHistoryView* appHistory() const { return appHistory_; }
    // The Whole Mac column (its panels), while that mode is shown.
    QWidget* wholeMac() const { return wholeMac_; }
    // The titles of the Whole Mac panels shown, in order; empty for the empty state.
    QStringList chartTitles() const { return chartTitles_; }

    static constexpr int margin = 20;
    static constexpr int spacing = 14;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMode();
    void updateRanges();
    QWidget* makeWholeMac();

    const PageEnvironment env_;
    HistorySources sources_;
    WorkPool& pool_;
    Mode mode_;
    HistoryRange range_;
    std::vector<MetricPoint> points_;
    bool shown_ = false;

    QVBoxLayout* column_;
    PageHeader* header_;
    SegmentedPicker* modePicker_;
    SegmentedPicker* rangePicker_;
    std::vector<HistoryRange> offered_;
    QWidget* modeHolder_;
    AppHistoryView* appHistory_ = nullptr;
    QWidget* wholeMac_ = nullptr;
    QStringList chartTitles_;
};

constexpr std::string_view rawValue(HistoryView::Mode mode) {
    return mode == HistoryView::Mode::apps ? "Apps" : "Whole computer";
}

// Exactly "Apps" and "Whole computer".
constexpr std::optional<HistoryView::Mode> historyModeFromRaw(std::string_view raw) {
    if (raw == "Apps") return HistoryView::Mode::apps;
    if (raw == "Whole computer") return HistoryView::Mode::mac;
    return std::nullopt;
}

} // namespace vellicor
