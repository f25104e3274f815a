// What the kit's costlier drawings take on this machine: a full live chart as the popover
// redraws it after every sample (450 points, two series), a sparkline, the hero backdrop
// (made once per card size and kept), a gradient button with its shadow, and a symbol.

#include "ui/kit/Fonts.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Symbols.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace vellicor;

namespace {

// Times single drawings into an off-screen QImage, with widgets and their data built before the
// timed loop. The widget benchmarks share renderInto and pass their argument, 1 or 2, as the
// device pixel ratio; the backdrop and the symbol call their drawing functions directly. A
// QApplication must exist before the benchmarks run, as QWidget requires one.
std::vector<MetricPoint> points(int count) {
    std::vector<MetricPoint> list(count);
    for (int i = 0; i < count; ++i) {
        list[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
        list[i].netIn = 400'000 + 300'000 * std::sin(i / 5.0);
        list[i].netOut = 90'000 + 60'000 * std::cos(i / 3.0);
    }
    return list;
}

// The image holds physical pixels while the widget paints in logical ones: a 420 by 140 chart at
// ratio 2 needs 840 by 280. DrawChildren alone leaves out the window background, so the white
// fill, timed too, is what clears the previous frame.
void renderInto(QWidget& widget, double dpr, benchmark::State& state) {
    QImage image((QSizeF(widget.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        image.fill(Qt::white);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.bits());
    }
}

void LiveChartFull(benchmark::State& state) {
    LiveChart chart(points(450),
                    {{QStringLiteral("In"), Palette::teal(),
                      [](const MetricPoint& p) { return std::optional(p.netIn); }},
                     {QStringLiteral("Out"), Palette::pink(),
                      [](const MetricPoint& p) { return std::optional(p.netOut); }}},
                    std::nullopt, 140, true);
    chart.resize(420, 140);
    renderInto(chart, double(state.range(0)), state);
}
BENCHMARK(LiveChartFull)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The values swing between 0.1 and 0.9, and 60 of them over 120 logical pixels leave about two
// pixels each.
void SparklineSmall(benchmark::State& state) {
    std::vector<double> values(60);
    for (int i = 0; i < 60; ++i)
        values[i] = 0.5 + 0.4 * std::sin(i / 4.0);
    Sparkline spark(values, Palette::blue());
    spark.resize(120, 36);
    renderInto(spark, double(state.range(0)), state);
}
BENCHMARK(SparklineSmall)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void HeroBackdrop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            heroBackgroundImage({900, 168}, double(state.range(0)), Palette::mint()));
}
BENCHMARK(HeroBackdrop)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void GradientButtonWithShadow(benchmark::State& state) {
    QWidget holder;
    // The holder owns the button and deletes it. Rendering the larger holder leaves a margin
    // around the button for its shadow.
    auto* button = new GradientButton(QStringLiteral("Run Check"), QStringLiteral("stethoscope"),
                                      Palette::brandGradient(), &holder);
    holder.resize(200, 60);
    button->move(20, 14);
    renderInto(holder, double(state.range(0)), state);
}
BENCHMARK(GradientButtonWithShadow)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void SymbolCached(benchmark::State& state) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // The painter opens once, outside the timed loop, and the image is not cleared between rounds,
    // so the figure is for paintSymbol alone.
    QPainter painter(&image);
    for (auto _ : state)
        paintSymbol(painter, QStringLiteral("memorychip"), QRectF(0, 0, 40, 40), 20, Qt::white);
}
BENCHMARK(SymbolCached)->Unit(benchmark::kMicrosecond);

} // namespace
