// What one sample costs the Apps page on the main thread, with 100 apps and 300 processes:
// the page filters and orders the lists and the table takes the new rows, then the window
// lays itself out (the posted layout requests), as the event loop does after each sample.
// Grouped by app (the table closed, and with three apps open onto their processes) and flat;
// then the same with the part of the list the window shows painted into an image as well.
// Each sample is a new one: figures change, so the order of rows changes too.

#include "app/AppState.h"
#include "sampling/WorkPool.h"
#include "support/FixedMonitor.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SystemColors.h"
#include "ui/kit/ThemeSource.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/apps/AppsView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <random>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr int appCount = 100;
constexpr int processCount = 300;

// Samples that differ in every figure, made ahead so that making them is not timed.
std::vector<Snapshot> samples(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> cpu(0, 40);
    std::uniform_int_distribution<std::uint64_t> memory(1 << 20, 2ull << 30);
    std::vector<Snapshot> list;
    for (int n = 0; n < count; ++n) {
        Snapshot s = Snapshot::empty();
        s.systemCPU = cpu(random) / 4;
        for (int a = 0; a < appCount; ++a) {
            AppUsage app;
            app.id = "app:" + std::to_string(a);
            app.name = "Application number " + std::to_string(a);
            if (a % 3 == 0)
                app.bundlePath = "/usr/share/applications/app" + std::to_string(a) + ".desktop";
            s.apps.push_back(app);
        }
        for (int p = 0; p < processCount; ++p) {
            ProcessUsage process;
            process.pid = 1000 + p;
            process.ppid = 1;
            process.name = "process-" + std::to_string(p) + " --type=helper";
            process.uid = 1000;
            process.cpu = cpu(random) * (p % 7 == 0 ? 1 : 0.05);
            process.memory = memory(random);
            process.threads = 1 + p % 40;
            AppUsage& app = s.apps[std::size_t(p % appCount)];
            process.groupID = app.id;
            app.pids.push_back(process.pid);
            app.cpu += process.cpu;
            app.memory += process.memory;
            app.diskRead += process.cpu * 10'000;
            app.netIn += process.cpu * 3'000;
            app.energy += process.cpu / 50;
            s.processes.push_back(process);
        }
        list.push_back(std::move(s));
    }
    return list;
}

struct Page {
    FixedMonitor fixed;
    AppState state;
    ThemeSource theme;
    WorkPool work{2};
    std::vector<Snapshot> next = samples(16);
    std::unique_ptr<AppsView> view;
    std::size_t turn = 0;

    Page(bool grouped, bool open) {
        fixed.prefs.setGroupByApp(grouped);
        fixed.prefs.store().writeBool("showBackground", true); // every app listed
        fixed->setSnapshot(next[0]);
        view = std::make_unique<AppsView>(PageEnvironment{*fixed, state, fixed.prefs, theme, work});
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->setPalette(appearancePalette(Appearance::light));
        view->resize(1000, 800);
        view->show();
        QApplication::processEvents();
        if (open)
            for (const char* id : {"app:0", "app:7", "app:14"})
                view->appTable()->toggle(id);
        QApplication::processEvents();
    }

    // One sample: published, then the layout it set off.
    void apply() {
        fixed->setSnapshot(next[++turn % next.size()]);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

void applySample(benchmark::State& state, bool grouped, bool open, bool paint) {
    Page page(grouped, open);
    // What a sample repaints: the list's panel as far as the window shows it.
    QWidget* panel = page.view->listPanel();
    const QRect shown = panel->visibleRegion().boundingRect();
    QImage image(shown.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page.apply();
        if (paint) {
            image.fill(Qt::white);
            panel->render(&image, QPoint(), QRegion(shown), QWidget::DrawChildren);
            benchmark::DoNotOptimize(image.bits());
        }
    }
}

void GroupedSample(benchmark::State& state) {
    applySample(state, true, false, false);
}
void GroupedOpenSample(benchmark::State& state) {
    applySample(state, true, true, false);
}
void FlatSample(benchmark::State& state) {
    applySample(state, false, false, false);
}
void GroupedSampleAndPaint(benchmark::State& state) {
    applySample(state, true, false, true);
}
void FlatSampleAndPaint(benchmark::State& state) {
    applySample(state, false, false, true);
}
BENCHMARK(GroupedSample)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupedOpenSample)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatSample)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupedSampleAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(FlatSampleAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
