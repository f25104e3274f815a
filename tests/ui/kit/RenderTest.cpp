// The pictures a number decides, checked pixel by pixel: each component drawn as a window
// shows it, in light and dark windows at 1x and 2x. The gallery draws the same components,
// and more, for a look.

#include "support/Render.h"

#include "ui/kit/Blur.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GaugeMark.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/HoverCardModifier.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/ThemeSource.h"
#include "ui/kit/ThemedBackground.h"
#include "ui/kit/UsageBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr Appearance appearances[] = {Appearance::light, Appearance::dark};
constexpr double ratios[] = {1, 2};

// A plain widget holding others in a padded column.
std::unique_ptr<QWidget> column(std::initializer_list<QWidget*> items, int margin = 16,
                                int spacing = 12) {
    auto holder = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    for (QWidget* w : items)
        layout->addWidget(w);
    layout->addStretch(1);
    return holder;
}

// Draws what `make` builds in each appearance at each ratio and hands each picture to `check`.
void forEachLook(QSize size, const std::function<std::unique_ptr<QWidget>()>& make,
                 const std::function<void(const QImage&, Appearance)>& check) {
    for (Appearance a : appearances)
        for (double dpr : ratios) {
            auto widget = make();
            check(render(*widget, size, dpr, a), a);
        }
}

} // namespace

TEST(KitRender, ThemedBackgroundPaintsEveryTheme) {
    ThemeSource prefs;
    for (AppTheme theme : allAppThemes) {
        prefs.setTheme(theme);
        for (Appearance a : appearances) {
            ThemedBackground background(prefs);
            const QImage image = render(background, {120, 60}, 1, a);
            const QColor expected = theme == AppTheme::system
                                        ? appearancePalette(a).color(QPalette::Window)
                                        : toColor(*backgroundColor(theme));
            EXPECT_TRUE(near(pixel(image, {60, 30}), expected)) << rawValue(theme);
        }
    }
    // The paper theme is the same colour in light and dark windows: 0.97, 0.97, 0.96.
    prefs.setTheme(AppTheme::paper);
    ThemedBackground background(prefs);
    EXPECT_TRUE(near(pixel(render(background, {40, 40}, 1, Appearance::dark), {20, 20}),
                     QColor(247, 247, 245)));
}

TEST(KitRender, ThemedBackgroundCoversAllOfItselfSoQtDrawsNothingBehindIt) {
    // It tells Qt it paints every pixel of itself: a page's repaint then starts from it, not
    // from the window. Drawn over a clear picture, no pixel may stay see-through.
    ThemeSource prefs;
    for (AppTheme theme : allAppThemes) {
        prefs.setTheme(theme);
        for (Appearance a : appearances)
            for (double dpr : ratios) {
                ThemedBackground background(prefs);
                EXPECT_TRUE(background.testAttribute(Qt::WA_OpaquePaintEvent));
                background.setPalette(appearancePalette(a));
                background.resize(37, 23);
                QImage image((QSizeF(background.size()) * dpr).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::transparent);
                background.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                int clear = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        clear += qAlpha(image.pixel(x, y)) != 255;
                EXPECT_EQ(clear, 0) << rawValue(theme) << " at " << dpr;
            }
    }
}

TEST(KitRender, PanelCardIsAShadeOffTheWindow) {
    forEachLook(
        {380, 180},
        [] {
            auto* panel =
                new Panel(QStringLiteral("Battery details"), QStringLiteral("battery.100"),
                          Palette::green(), QStringLiteral("Health, cycles and power"));
            panel->addContent(new InfoRow(QStringLiteral("Cycle count"), QStringLiteral("412")));
            panel->addContent(new InfoRow(QStringLiteral("Condition"), QStringLiteral("Normal")));
            return column({panel});
        },
        [](const QImage& image, Appearance a) {
            // The card is the foreground colour at 4.5 % over the window: a shade off it.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            const QColor card = pixel(image, {20, 80}); // in the panel's left padding
            EXPECT_FALSE(near(card, window, 2));
            EXPECT_TRUE(near(card, window, 14));
        });
}

TEST(KitRender, HoveringCardRisesAndGainsItsHairline) {
    forEachLook(
        {560, 120},
        [] {
            auto holder = std::make_unique<QWidget>();
            auto* row = new QHBoxLayout(holder.get());
            row->setContentsMargins(20, 20, 20, 30);
            row->setSpacing(20);
            for (bool hovering : {false, true}) {
                auto* card = new HoverCardModifier(14, std::nullopt);
                auto* inner = new QVBoxLayout(card);
                inner->setContentsMargins(12, 12, 12, 12);
                inner->addWidget(new KitLabel(QStringLiteral("Card"), kitFont(13.5)));
                card->setHovering(hovering);
                row->addWidget(card);
            }
            return holder;
        },
        [](const QImage& image, Appearance a) {
            // Half a point above the cards' top edge: the hovering card has risen into it with
            // its hairline; the resting one leaves the window's colour there.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            EXPECT_TRUE(near(pixel(image, {100, 19.5}), window, 1));
            EXPECT_FALSE(near(pixel(image, {400, 19.5}), window, 1));
        });
}

TEST(KitRender, UsageBarFillsItsShareAndLeavesTheTrack) {
    forEachLook(
        {340, 80},
        [] {
            return column(
                {new UsageBar(0, Palette::blue(), 6), new UsageBar(0.5, Palette::amber(), 6)}, 20,
                10);
        },
        [](const QImage& image, Appearance a) {
            // The half bar (300 wide from x 20) is filled to x 170 and shows the track after.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            const double y = 20 + 6 + 10 + 3; // the second bar's middle
            EXPECT_TRUE(near(pixel(image, {160, y}), Palette::amber(), 30));
            EXPECT_FALSE(near(pixel(image, {180, y}), Palette::amber(), 60));
            EXPECT_FALSE(near(pixel(image, {180, y}), window, 2)); // the faint track
            // The empty bar shows only its track: nothing of the fill colour at its left end.
            EXPECT_FALSE(near(pixel(image, {23, 23}), Palette::blue(), 80));
        });
}

TEST(KitRender, HeroIsDarkWithTheTintGlowTowardsTheTrailingSide) {
    for (double dpr : ratios) {
        HeroBackground hero(Palette::mint());
        const QImage image = render(hero, {900, 168}, dpr, Appearance::dark);
        // The backdrop is dark; the mint glow brightens the lower right, not the upper left.
        EXPECT_LT(pixel(image, {5, 5}).lightness(), 60);
        EXPECT_GT(pixel(image, {830, 134}).green(), pixel(image, {60, 20}).green());
    }
}

TEST(KitRender, ACoverageBlurIsTheBlurOfTheShapeInItsColour) {
    // A ring and a bar, partly covered at their edges, in a colour of its own opacity: the blur
    // of the coverage, coloured, is the blur of the coloured shape.
    QImage coverage(90, 60, QImage::Format_Alpha8);
    coverage.fill(0);
    QImage coloured(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    const QColor colour = QColor::fromRgbF(0.2f, 0.9f, 0.7f, 0.35f);
    for (auto [image, paint] : {std::pair{&coverage, QColor(Qt::black)}, {&coloured, colour}}) {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(paint, 5.5));
        p.drawEllipse(QRectF(12.3, 10.6, 30, 30));
        p.fillRect(QRectF(55.5, 20.25, 20, 7.5), paint);
    }
    for (double sigma : {0.0, 1.5, 3.0, 6.0}) {
        const QImage expected = gaussianBlur(coloured, sigma);
        const QImage blurred = gaussianBlurCoverage(coverage, sigma, colour);
        ASSERT_EQ(blurred.size(), expected.size());
        ASSERT_EQ(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y), b = blurred.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                              std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << sigma; // the coloured shape is rounded to 8 bits before its blur
        EXPECT_GT(qAlpha(blurred.pixel(27, 11)), 0) << sigma;
    }
}

TEST(KitRender, GaugeNeedleAndArcs) {
    for (double dpr : ratios) {
        for (double value : {0.0, 0.5, 1.0}) {
            QImage image((QSizeF(100, 100) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::black);
            QPainter painter(&image);
            paintGauge(painter, QRectF(0, 0, 100, 100), 10, value);
            painter.end();
            // Along the needle, half way out: white.
            const GaugeGeometry g = gaugeGeometry({100, 100}, 10, value);
            const QPointF mid = (g.centre + g.needleTip) / 2;
            EXPECT_GT(pixel(image, mid).lightness(), 240) << value;
            // The top of the track is full white once the value has passed it, dimmed before.
            const int top = pixel(image, {50, 5}).lightness();
            if (value == 1.0) {
                EXPECT_GT(top, 240);
            }
            if (value == 0.0) {
                EXPECT_LT(top, 130);
            }
        }
    }
}

namespace {

// Points 2 s apart with the given CPU shares.
std::vector<MetricPoint> cpuPoints(const std::vector<double>& values) {
    std::vector<MetricPoint> points(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
        points[i].cpu = values[i];
    }
    return points;
}

ChartSeries constantSeries(const char* name, QColor color, double value) {
    return {QString::fromLatin1(name), color,
            [value](const MetricPoint&) { return std::optional(value); }};
}

} // namespace

TEST(LiveChartDrawing, LineRunsThroughEachPoint) {
    std::vector<double> values;
    for (int i = 0; i < 60; ++i)
        values.push_back(0.35 + 0.25 * std::sin(i / 4.0) + 0.05 * std::cos(i * 1.3));
    const auto points = cpuPoints(values);
    LiveChart chart(points,
                    {{QStringLiteral("CPU"), Palette::blue(),
                      [](const MetricPoint& p) { return std::optional(p.cpu); }}},
                    1.0, 120, false);
    const QImage image = render(chart, {400, 120}, 2, Appearance::light);
    // At a point's x the pixel on its y is the series colour.
    for (int i : {10, 30, 45}) {
        const MetricPoint& p = points[i];
        EXPECT_TRUE(
            near(pixel(image, {chart.xFor(p.date), chart.yFor(p.cpu)}), Palette::blue(), 40))
            << i;
    }
}

TEST(LiveChartDrawing, SmoothLineStaysBetweenTheZeroAndTheTopLines) {
    // Idle samples around a spike, then a plateau at the very top: a plain cardinal spline
    // dips under zero beside the spike and bulges over the top line at the plateau's edges.
    std::vector<double> values(40, 0.0);
    values[8] = 0.9;
    for (int i = 20; i <= 30; ++i)
        values[i] = i == 25 ? 0.97 : 1.0;
    const auto points = cpuPoints(values);
    const QColor red(255, 0, 0);
    LiveChart chart(
        points,
        {{QStringLiteral("CPU"), red, [](const MetricPoint& p) { return std::optional(p.cpu); }}},
        1.0, 120, false);
    for (Appearance a : appearances) {
        const QImage image = render(chart, {400, 120}, 2, a);
        const QRectF plot = chart.plotRect();
        // Half the line's width (1.7) and a pixel of smoothing either side of the lines.
        const double reach = 0.85 + 1;
        int outside = 0, inside = 0;
        for (double y = 0.25; y < chart.height(); y += 0.5)
            for (double x = plot.left() + 2; x < plot.right() - 2; x += 0.5) {
                if (!near(pixel(image, {x, y}), red, 90)) continue;
                if (y < plot.top() - reach || y > plot.bottom() + reach)
                    ++outside;
                else
                    ++inside;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 100); // the line is there to be seen
    }
}

TEST(LiveChartDrawing, SelectionLabelStandsAboveTheRuleAndLeavesThePlotClear) {
    std::vector<double> values(30, 0.3);
    for (int i = 13; i <= 17; ++i)
        values[i] = 0.95; // a flat peak near the top
    const auto points = cpuPoints(values);
    const std::vector<ChartSeries> cpu{{QStringLiteral("CPU"), Palette::blue(),
                                        [](const MetricPoint& p) { return std::optional(p.cpu); }}};
    for (Appearance a : appearances) {
        // The chart under a header-sized margin, as a page places it under its title.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 80, 0, 0);
        auto* chart = new LiveChart(points, cpu, 1.0, 120, false);
        column->addWidget(chart);
        column->addStretch(1);
        chart->setSelected(points[15].date);
        const QImage image = render(window, {400, 220}, 2, a);
        const QRectF plot = chart->plotRect();
        const double x = chart->xFor(points[15].date);

        // Centred above the rule, 2 above the plot, not moved down into it.
        auto label = chart->selectionLabelRect();
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->bottom(), plot.top() - 2, 1);
        EXPECT_NEAR(label->center().x(), x, 1);
        // The peak under it is the curve's colour.
        const QPointF origin = chart->mapTo(&window, QPointF(0, 0));
        EXPECT_TRUE(
            near(pixel(image, origin + QPointF(x + 3, chart->yFor(0.95))), Palette::blue(), 40));
        // The label shows over what lies above the chart: its series dot is drawn there.
        const QRect shown = label->translated(origin).toAlignedRect();
        int dotPixels = 0;
        for (int py = shown.top(); py < shown.bottom(); ++py)
            for (int px = shown.left(); px < shown.right(); ++px)
                dotPixels += near(pixel(image, {px + 0.25, py + 0.25}), Palette::blue(), 30);
        EXPECT_GE(dotPixels, 12);

        // At the last point it moves left to stay within the plot, clear of the value labels.
        chart->setSelected(points.back().date);
        label = chart->selectionLabelRect();
        ASSERT_TRUE(label);
        EXPECT_LE(label->right(), plot.right() + 0.5);
        EXPECT_GE(label->left(), 0);
        EXPECT_NEAR(label->bottom(), plot.top() - 2, 1);
    }
}

TEST(LiveChartDrawing, GroupedAreasStackInListOrder) {
    // 0.2 of red under 0.3 of blue: red fills 0 to 0.2, blue 0.2 to 0.5, nothing above.
    const auto points = cpuPoints(std::vector<double>(10, 0));
    LiveChart chart(
        points,
        {constantSeries("A", QColor(255, 0, 0), 0.2), constantSeries("B", QColor(0, 0, 255), 0.3)},
        1.0, 120, false);
    const QImage image = render(chart, {300, 120}, 2, Appearance::light);
    const QColor window = appearancePalette(Appearance::light).color(QPalette::Window);
    const double x = chart.plotRect().center().x();
    const QColor low = pixel(image, {x, chart.yFor(0.1)});
    const QColor band = pixel(image, {x, chart.yFor(0.4)});
    const QColor above = pixel(image, {x, chart.yFor(0.7)});
    EXPECT_GT(low.red(), low.blue() + 8);
    EXPECT_GT(band.blue(), band.red() + 8);
    EXPECT_FALSE(near(band, window, 8));
    EXPECT_TRUE(near(above, window, 2));
}
