// What the overview costs after each sample: the page taking a new snapshot and point list
// (texts, cards, busiest apps), one frame of the heartbeat while it moves (ten such frames
// and more per sample during its 0.4-second ease) and the new line that starts each ease,
// and the whole page drawn.

#include "app/AppState.h"
#include "platform/ProcessSignals.h"
#include "platform/SettingsStore.h"
#include "sampling/Monitor.h"
#include "sampling/SamplerEngine.h"
#include "sampling/WorkPool.h"
#include "sampling/probes/NetTop.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeSource.h"
#include "ui/pages/overview/HeartbeatView.h"
#include "ui/pages/overview/OverviewView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace vellicor;

namespace {

// Settings that live in memory only.
class MemorySettings final : public SettingsStore {
protected:
    std::optional<SettingValue> storedValue(std::string_view) const override {
        return std::nullopt;
    }
    void storeValue(std::string_view, SettingValue) override {}
    void removeValue(std::string_view) override {}
};

Snapshot sample(int i) {
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.3 + 0.2 * std::sin(i / 3.0);
    s.memory.total = 16ull << 30;
    s.memory.app = 6ull << 30;
    s.network.inRate = 200e3 + i;
    s.disk.volumes = {VolumeStats{.path = "/", .available = 300ull << 30}};
    s.sensors.cpuTemperature = 50 + i % 7;
    for (int a = 0; a < 120; ++a) {
        AppUsage app;
        app.id = "/usr/bin/app" + std::to_string(a);
        app.name = "app" + std::to_string(a);
        app.cpu = std::fmod(a * 7.3 + i, 100);
        app.memory = std::uint64_t(a) << 24;
        s.apps.push_back(app);
    }
    s.processes.resize(400);
    return s;
}

std::vector<MetricPoint> trace(int shift) {
    std::vector<MetricPoint> points(450);
    for (int i = 0; i < 450; ++i)
        points[std::size_t(i)].cpu = 0.4 + 0.3 * std::sin((i + shift) / 5.0);
    return points;
}

struct Page {
    MemorySettings settings;
    Prefs prefs{settings};
    Monitor monitor{Monitor::Parts{.engine = nullptr, .prefs = &prefs}};
    AppState app;
    ThemeSource theme;
    WorkPool work{2};
    OverviewView view{PageEnvironment{monitor, app, prefs, theme, work}, OverviewView::Sources{}};
};

void SampleUpdate(benchmark::State& state) {
    Page page;
    page.view.resize(998, 820);
    int i = 0;
    for (auto _ : state) {
        page.monitor.setSnapshot(sample(i));
        page.monitor.setPoints(trace(i));
        ++i;
    }
}
BENCHMARK(SampleUpdate)->Unit(benchmark::kMicrosecond);

struct Heartbeat {
    HeartbeatView view;
    QImage image;
    std::vector<double> a = std::vector<double>(60), b = std::vector<double>(60);

    explicit Heartbeat(double dpr) {
        view.resize(360 + 2 * int(HeartbeatView::bleed), 92 + 2 * int(HeartbeatView::bleed));
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        image = QImage((QSizeF(view.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        for (int i = 0; i < 60; ++i) {
            a[std::size_t(i)] = 0.4 + 0.3 * std::sin(i / 5.0);
            b[std::size_t(i)] = 0.4 + 0.3 * std::sin((i + 1) / 5.0);
        }
    }
    void draw() {
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.bits());
    }
};

// One frame of the ease, as the animation draws about 24 of them per sample.
void HeartbeatMovingFrame(benchmark::State& state) {
    Heartbeat h(double(state.range(0)));
    h.view.setValues(h.a);
    h.view.setValues(h.b); // the event loop does not run: the move stays at its start
    h.draw();
    for (auto _ : state)
        h.draw();
}
BENCHMARK(HeartbeatMovingFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A new list and the first frame of its move, once per sample.
void HeartbeatNewValues(benchmark::State& state) {
    Heartbeat h(double(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        h.view.setValues((flip = !flip) ? h.a : h.b);
        h.draw();
    }
}
BENCHMARK(HeartbeatNewValues)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void PageDrawn(benchmark::State& state) {
    const double dpr = double(state.range(0));
    Page page;
    page.monitor.setSnapshot(sample(0));
    page.monitor.setPoints(trace(0));
    page.view.resize(998, 820);
    QImage image((QSizeF(page.view.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        image.fill(Qt::white);
        page.view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(PageDrawn)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
