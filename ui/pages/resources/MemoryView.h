#pragma once

// The memory page: used memory of the total, the pressure state, swap and the file cache, one
// bar splitting all memory into app, wired, compressed, cached and free, the used share over
// time, the apps that use the most memory, and a word on why cached memory is no shortage.

#include "model/Snapshot.h"
#include "ui/kit/SegmentBar.h"
#include "ui/pages/resources/ResourcePage.h"

#include <string>

class QHBoxLayout;

namespace vellicor {

class BigStat;
class LegendDot;
class LiveChart;
class SegmentBar;
class TopAppsPanel;

// "Warning" for 2, "Critical" for 4, "Normal" for anything else.
std::string pressureText(std::int64_t level);
// Red from 4 up, orange from 2 up, green below.
SystemColor pressureColor(std::int64_t level);
// Memory neither used nor cached: free less cached, 0 when the cache is the larger.
std::uint64_t uncachedFree(const MemoryStats& memory);

class MemoryView : public ResourcePage {
    Q_OBJECT
public:
    explicit MemoryView(const PageEnvironment& env, QWidget* parent = nullptr);

    BigStat* usedStat() const { return used_; }
    BigStat* pressureStat() const { return pressure_; }
    BigStat* swapStat() const { return swap_; }
    BigStat* cachedStat() const { return cached_; }
    const std::vector<Segment>& segments() const { return segments_; }
    LiveChart* chart() const { return chart_; }
    TopAppsPanel* topApps() const { return topApps_; }

protected:
    void refresh() override;
    void refreshPoints() override;
    void appearanceChanged() override;

private:
    // The four legend entries, in the colours of the present appearance.
    void makeLegend();

    BigStat* used_;
    BigStat* pressure_;
    BigStat* swap_;
    BigStat* cached_;
    SegmentBar* bar_;
    std::vector<Segment> segments_;
    QWidget* legend_;
    QHBoxLayout* legendLayout_;
    std::vector<LegendDot*> dots_;
    std::vector<QString> legendValues_; // what each entry shows
    LiveChart* chart_;
    TopAppsPanel* topApps_;
};

} // namespace vellicor
