#pragma once

// The GPU page: how busy the graphics processor is (overall, renderer, tiler), its memory in
// use, the load over time and the GPU temperature when the sensors report one; on a machine
// whose graphics driver gives no statistics, one empty-state message in their place. The page
// turns from one layout to the other with the first sample that differs.

#include "ui/pages/resources/ResourcePage.h"

namespace vellicor {

class BigStat;
class ContentUnavailable;
class InfoRow;
class KitLabel;
class LiveChart;
class Panel;

// "41°C".
std::string gpuTemperatureText(double celsius);

class GPUView : public ResourcePage {
    Q_OBJECT
public:
    explicit GPUView(const PageEnvironment& env, QWidget* parent = nullptr);

    ContentUnavailable* emptyState() const { return empty_; }
    vellicor::Panel* loadPanel() const { return load_; }
    BigStat* utilizationStat() const { return utilization_; }
    BigStat* rendererStat() const { return renderer_; }
    BigStat* tilerStat() const { return tiler_; }
    BigStat* memoryStat() const { return memory_; }
    LiveChart* chart() const { return chart_; }
    vellicor::Panel* temperaturePanel() const { return temperature_; }
    InfoRow* temperatureRow() const { return temperatureRow_; }

protected:
    void refresh() override;
    void refreshPoints() override;

private:
    ContentUnavailable* empty_;
    vellicor::Panel* load_;
    BigStat* utilization_;
    BigStat* renderer_;
    BigStat* tiler_;
    BigStat* memory_;
    LiveChart* chart_;
    vellicor::Panel* temperature_;
    InfoRow* temperatureRow_;
};

} // namespace vellicor
