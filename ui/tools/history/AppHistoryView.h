#pragma once

// The Apps mode of the History page: which apps used the machine over the chosen range, and
// when. It ranks the apps by CPU time, energy, memory, disk writes or network; lists the five
// busiest apps of the minute the pointer chooses on the whole machine's CPU chart; flags apps
// whose memory kept growing; and shows the totals and charts of the app the user picks.
//
// The per-app history of a range (up to a year of day files) is read and summed on the tools'
// thread pool, never on the window's thread: the view shows "Loading history…" at once and
// its lists when the load for the range still chosen returns. Each load carries a generation;
// a load for a range that is no longer chosen stores nothing when it comes back, and a view
// that is gone drops its result. The sort, the selected app and the chosen minute survive a
// new load.

#include "model/MetricPoint.h"
#include "ui/tools/history/AppHistoryFigures.h"
#include "ui/tools/history/HistoryRange.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace vellicor {

class WorkPool;

class HistoryChart;
class HoverRow;
class Panel;
class SegmentedPicker;
class ThemeSource;

class AppHistoryView : public QWidget {
    Q_OBJECT
public:
    using Sort = AppHistorySort;
    // Reads and sums the per-app history from a moment on; runs on a worker thread.
    using Loader = std::function<AppHistoryData(Time since)>;
    using Clock = std::function<Time()>;

    AppHistoryView(ThemeSource& theme, HistoryRange range, std::vector<MetricPoint> macPoints,
                   Loader loader, WorkPool& pool, Clock clock, QWidget* parent = nullptr);

    HistoryRange range() const { return range_; }
    // A new range loads its history anew.
    void setRange(HistoryRange range);
    const std::vector<MetricPoint>& macPoints() const { return macPoints_; }
    void setMacPoints(std::vector<MetricPoint> points);

    bool loading() const { return loading_; }
    const std::vector<AppBucket>& buckets() const { return buckets_; }
    const std::vector<AppTotals>& totals() const { return totals_; }
    const std::vector<LeakSuspect>& leaks() const { return leaks_; }

    Sort sort() const { return sort_; }
    void setSort(Sort sort);
    const std::optional<std::string>& selectedApp() const { return selectedApp_; }
    void setSelectedApp(std::optional<std::string> id);
    // A ranked row's click: closes the detail of the selected app, else opens the row's.
    void toggleSelection(const std::string& id);
    std::optional<Time> at() const { return at_; }
    void setAt(std::optional<Time> date);

    // Starts a load for the current range; runs when the view first shows and on every new
    // range.
    void loadAppHistory();

    // ---- what the view shows, for its checks ----
    QWidget* loadingPanel() const { return loadingPanel_; }
    QWidget* emptyPanel() const { return emptyPanel_; }
    Panel* leakPanel() const { return leakPanel_; }
    Panel* busiestPanel() const { return busiestPanel_; }
    Panel* rankedPanel() const { return rankedPanel_; }
    QWidget* detail() const { return detail_; }
    HistoryChart* busyChart() const { return busyChart_; }
    SegmentedPicker* sortPicker() const { return sortPicker_; }
    QWidget* minuteArea() const { return minuteArea_; }
    std::vector<HoverRow*> leakRows() const { return leakRows_; }

    struct ShownRow {
        std::string id;
        HoverRow* row;
        double fraction; // of the bar
        QString value;
        bool selected;
    };
    std::vector<ShownRow> rankedRows() const;

    static constexpr int rankedLimit = 25;
    static constexpr int leakLimit = 4;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class RankedRow;

    void rebuild();
    void buildContent(QVBoxLayout* column);
    void rebuildRanked();
    void rebuildDetail();
    void rebuildMinute();
    QWidget* makeDetail(const AppTotals& app);

    ThemeSource& theme_;
    HistoryRange range_;
    std::vector<MetricPoint> macPoints_;
    Loader loader_;
    WorkPool& pool_;
    Clock clock_;

    std::vector<AppBucket> buckets_;
    std::vector<AppTotals> totals_;
    std::vector<LeakSuspect> leaks_;
    Sort sort_ = Sort::cpu;
    std::optional<std::string> selectedApp_;
    std::optional<Time> at_;
    bool loading_ = true;
    unsigned generation_ = 0;
    bool started_ = false;

    QVBoxLayout* column_;
    QWidget* content_ = nullptr; // what `column_` shows: the lists, or the loading or empty panel
    QWidget* loadingPanel_ = nullptr;
    QWidget* emptyPanel_ = nullptr;
    Panel* leakPanel_ = nullptr;
    Panel* busiestPanel_ = nullptr;
    Panel* rankedPanel_ = nullptr;
    HistoryChart* busyChart_ = nullptr;
    QWidget* minuteArea_ = nullptr;
    std::optional<std::size_t> minuteShown_;
    SegmentedPicker* sortPicker_ = nullptr;
    QWidget* rankedRowsHolder_ = nullptr;
    std::vector<RankedRow*> rankedRows_;
    std::vector<HoverRow*> leakRows_;
    QWidget* detailHolder_ = nullptr;
    QWidget* detail_ = nullptr;
};

} // namespace vellicor
