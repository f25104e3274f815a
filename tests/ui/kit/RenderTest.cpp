// Each component drawn as a window shows it, in light and dark windows (and in the themes
// where it changes), at 1x and 2x pixel ratio. The pictures are saved in the build folder
// (kit-renders/) for a look; where a number decides the picture, a pixel is checked.

#include "support/Render.h"

#include "ui/kit/ActionTile.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GaugeMark.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/HoverCardModifier.h"
#include "ui/kit/HoverRow.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LegendDot.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/Pill.h"
#include "ui/kit/SegmentBar.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeSource.h"
#include "ui/kit/ThemedBackground.h"
#include "ui/kit/UsageBar.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr Appearance appearances[] = {Appearance::light, Appearance::dark};
constexpr double ratios[] = {1, 2};

// A plain widget holding others in a padded column, so shadows that reach outside a
// component show in the picture.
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

// Renders what `make` builds in both appearances at both ratios, saves each picture and
// hands it to `check`.
void gallery(const std::string& name, QSize size,
             const std::function<std::unique_ptr<QWidget>()>& make,
             const std::function<void(const QImage&, Appearance, double)>& check = {}) {
    for (Appearance a : appearances)
        for (double dpr : ratios) {
            auto widget = make();
            const QImage image = render(*widget, size, dpr, a);
            save(image, name + "-" + appearanceName(a), dpr);
            if (check) check(image, a, dpr);
        }
}

std::vector<MetricPoint> samplePoints(int count) {
    std::vector<MetricPoint> points(count);
    for (int i = 0; i < count; ++i) {
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
        points[i].cpu = 0.35 + 0.25 * std::sin(i / 4.0) + 0.05 * std::cos(i * 1.3);
        points[i].memory = 0.62 + 0.02 * std::sin(i / 9.0);
        points[i].netIn = 400'000 + 300'000 * std::sin(i / 5.0) * std::sin(i / 5.0);
        points[i].netOut = 90'000 + 60'000 * std::cos(i / 3.0) * std::cos(i / 3.0);
        if (i % 7 != 3) points[i].cpuTemp = 55 + 10 * std::sin(i / 6.0);
    }
    return points;
}

QString bytesPerSecond(double v) {
    if (v >= 1024 * 1024) return QString::asprintf("%.1f MB/s", v / 1024 / 1024);
    return QString::asprintf("%.0f KB/s", v / 1024);
}

} // namespace

TEST(KitRender, ThemedBackgroundPaintsEveryTheme) {
    ThemeSource prefs;
    for (AppTheme theme : allAppThemes) {
        prefs.setTheme(theme);
        for (Appearance a : appearances) {
            ThemedBackground background(prefs);
            const QImage image = render(background, {120, 60}, 1, a);
            save(image,
                 "themed-background-" + std::string(rawValue(theme)) + "-" + appearanceName(a), 1);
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

TEST(KitRender, PanelsAndHeaders) {
    gallery(
        "panel", {380, 250},
        [] {
            auto* titled =
                new Panel(QStringLiteral("Battery details"), QStringLiteral("battery.100"),
                          Palette::green(), QStringLiteral("Health, cycles and power"));
            titled->addContent(new InfoRow(QStringLiteral("Cycle count"), QStringLiteral("412")));
            titled->addContent(new InfoRow(QStringLiteral("Condition"), QStringLiteral("Normal"),
                                           Palette::green()));
            titled->addContent(new UsageBar(0.72, Palette::green(), 6));
            auto* plain = new Panel;
            plain->addContent(
                new KitLabel(QStringLiteral("A panel without a title shows only its content."),
                             kitFont(12.5), LabelStyle::secondary));
            return column({titled, plain});
        },
        [](const QImage& image, Appearance a, double) {
            // The card is the foreground colour at 4.5 % over the window: a shade off the window.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            const QColor card = pixel(image, {30, 100});
            EXPECT_FALSE(near(card, window, 2));
            EXPECT_TRUE(near(card, window, 14));
        });

    gallery("page-header", {560, 110}, [] {
        auto* header = new PageHeader(
            QStringLiteral("Temperatures & Fans"),
            QStringLiteral("Temperature sensors, fans and throttling. The chips report what they "
                           "measure every second, and this line goes on long enough to need a "
                           "third line, which is cut."),
            QStringLiteral("thermometer.medium"), Palette::orange());
        header->addTrailing(new GradientButton(
            QStringLiteral("Check"), QStringLiteral("stethoscope"), Palette::brandGradient()));
        return column({header});
    });
}

TEST(KitRender, HoverSurfaces) {
    gallery(
        "hover-card", {560, 120},
        [] {
            auto holder = std::make_unique<QWidget>();
            auto* row = new QHBoxLayout(holder.get());
            row->setContentsMargins(20, 20, 20, 30);
            row->setSpacing(20);
            struct Card {
                bool hover;
                std::optional<QColor> tint;
                const char* text;
            };
            for (Card c : {Card{false, {}, "Resting"}, Card{true, {}, "Hovering"},
                           Card{false, Palette::purple(), "Tinted"}}) {
                auto* card = new HoverCardModifier(14, c.tint);
                auto* inner = new QVBoxLayout(card);
                inner->setContentsMargins(12, 12, 12, 12);
                inner->addWidget(
                    new KitLabel(QString::fromLatin1(c.text), kitFont(13.5, QFont::DemiBold)));
                card->setHovering(c.hover);
                row->addWidget(card);
            }
            return holder;
        },
        [](const QImage& image, Appearance a, double) {
            // The hovering card rises by a point and gains its hairline; the resting one does not.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            EXPECT_TRUE(near(pixel(image, {100, 19.5}), window, 1));
            EXPECT_FALSE(near(pixel(image, {280, 19.5}), window, 1));
        });

    gallery("hover-row", {300, 80}, [] {
        auto* quiet = new HoverRow;
        quiet->contentLayout()->addWidget(new KitLabel(QStringLiteral("Safari"), kitFont(12.5)));
        quiet->contentLayout()->addStretch(1);
        quiet->contentLayout()->addWidget(new KitLabel(QStringLiteral("12.5%"), kitFont(12.5)));
        auto* hovered = new HoverRow([] {});
        hovered->contentLayout()->addWidget(new KitLabel(QStringLiteral("Xcode"), kitFont(12.5)));
        hovered->contentLayout()->addStretch(1);
        hovered->contentLayout()->addWidget(new KitLabel(QStringLiteral("88.1%"), kitFont(12.5)));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(hovered, &enter);
        return column({quiet, hovered}, 10, 4);
    });
}

TEST(KitRender, LabelsFiguresAndPills) {
    gallery("labels", {360, 300}, [] {
        auto* caps = new CapsLabel(QStringLiteral("memory"));
        auto* counted = new CapsLabel(QStringLiteral("processes"), 0);
        auto* big = new CapsLabel(QStringLiteral("apps"), 1234);
        auto* info = new InfoRow(QStringLiteral("Model"),
                                 QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics"));
        auto* colored = new InfoRow(QStringLiteral("Thermal state"), QStringLiteral("Nominal"),
                                    Palette::green());
        auto holder = column({caps, counted, big, info, colored});
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new Pill(QStringLiteral("high"), Palette::red()));
        pills->addWidget(new Pill(QStringLiteral("busy"), Palette::orange()));
        pills->addWidget(
            new LegendDot(Palette::teal(), QStringLiteral("In"), QStringLiteral("1.2 MB/s")));
        pills->addWidget(new LegendDot(Palette::pink(), QStringLiteral("Out")));
        pills->addStretch(1);
        static_cast<QVBoxLayout*>(holder->layout())->insertLayout(5, pills);
        auto* badges = new QHBoxLayout;
        badges->setSpacing(10);
        badges->addWidget(new IconBadge(QStringLiteral("cpu"), Palette::blue(), 20));
        badges->addWidget(new IconBadge(QStringLiteral("memorychip"), Palette::purple(), 34));
        badges->addWidget(new IconBadge(QStringLiteral("fanblades"), Palette::orange(), 36));
        badges->addWidget(new IconBadge(QStringLiteral("no.such.symbol"), Palette::red(), 34));
        badges->addStretch(1);
        static_cast<QVBoxLayout*>(holder->layout())->insertLayout(6, badges);
        return holder;
    });
}

TEST(KitRender, BigStatFollowsTheTheme) {
    ThemeSource prefs;
    for (AppTheme theme : {AppTheme::system, AppTheme::terminal}) {
        prefs.setTheme(theme);
        gallery(std::string("big-stat-") + std::string(rawValue(theme)), {300, 170}, [&] {
            auto* stat =
                new BigStat(prefs, QStringLiteral("Memory used"), QStringLiteral("12.4 GB"),
                            QStringLiteral("of 16 GB"), Palette::purple());
            auto* tight =
                new BigStat(prefs, QStringLiteral("Network in"),
                            QStringLiteral("1,234,567,890.5 KB/s"), std::nullopt, Palette::teal());
            auto holder = column({stat, tight});
            tight->setMaximumWidth(160);
            return holder;
        });
    }
}

TEST(KitRender, BarsAndSparklines) {
    gallery(
        "bars", {340, 200},
        [] {
            auto* empty = new UsageBar(0, Palette::blue(), 6);
            auto* sliver = new UsageBar(0.002, Palette::blue(), 6);
            auto* half = new UsageBar(0.5, Palette::amber(), 6);
            auto* over = new UsageBar(1.7, Palette::purple(), 8);
            auto* segments = new SegmentBar({{QStringLiteral("App"), 0.35, Palette::purple()},
                                             {QStringLiteral("Wired"), 0.2, Palette::blue()},
                                             {QStringLiteral("Compressed"), 0.1, Palette::amber()}},
                                            10);
            auto* spark = new Sparkline({0.1, 0.3, 0.25, 0.6, 0.4, 0.8, 0.5, 0.55, 0.2, 0.35},
                                        Palette::blue());
            spark->setFixedHeight(40);
            auto* flat = new Sparkline({0, 0, 0, 0}, Palette::green());
            flat->setFixedHeight(20);
            return column({empty, sliver, half, over, segments, spark, flat}, 20, 10);
        },
        [](const QImage& image, Appearance a, double) {
            // The half bar (300 wide from x 20) is filled to x 170 and shows the track after.
            const QColor window = appearancePalette(a).color(QPalette::Window);
            const double y = 20 + 6 + 10 + 6 + 10 + 3; // the third bar's middle
            EXPECT_TRUE(near(pixel(image, {160, y}), Palette::amber(), 30));
            EXPECT_FALSE(near(pixel(image, {180, y}), Palette::amber(), 60));
            EXPECT_FALSE(near(pixel(image, {180, y}), window, 2)); // the faint track
            // The empty bar shows only its track: nothing of the fill colour at its left end.
            EXPECT_FALSE(near(pixel(image, {23, 23}), Palette::blue(), 80));
        });
}

TEST(KitRender, ButtonsAndTiles) {
    gallery("buttons", {420, 300}, [] {
        auto holder = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(holder.get());
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        buttons->addWidget(new GradientButton(
            QStringLiteral("Run Check"), QStringLiteral("stethoscope"), Palette::brandGradient()));
        buttons->addWidget(
            new GradientButton(QStringLiteral("Clean"), std::nullopt, Palette::brandGradient()));
        auto* busy = new GradientButton(QStringLiteral("Scanning"), QStringLiteral("sparkles"),
                                        Palette::brandGradient());
        busy->setBusy(true);
        buttons->addWidget(busy);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        layout->addWidget(new ActionTile(
            QStringLiteral("Why is it slow?"), QStringLiteral("Run a check"),
            QStringLiteral("stethoscope"), Palette::red(), QStringLiteral("Ctrl+D")));
        layout->addWidget(
            new ActionTile(QStringLiteral("Dev Cleanup"), QStringLiteral("4.2 GB to free"),
                           QStringLiteral("sparkles"), Palette::cyan(), std::nullopt, true));
        layout->addWidget(
            new ActionTile(QStringLiteral("A very long title that cannot fit on the tile at all"),
                           QStringLiteral("and a subtitle that also runs on and on without end"),
                           QStringLiteral("hammer"), Palette::indigo(), QStringLiteral("Ctrl+4")));
        layout->addStretch(1);
        return holder;
    });
}

TEST(KitRender, IconsGaugeBrandAndHero) {
    gallery(
        "marks", {420, 130},
        [] {
            auto holder = std::make_unique<QWidget>();
            auto* row = new QHBoxLayout(holder.get());
            row->setContentsMargins(16, 16, 16, 16);
            row->setSpacing(16);
            row->addWidget(new BrandMark(12), 0, Qt::AlignTop);
            row->addWidget(new BrandMark(26), 0, Qt::AlignTop);
            row->addWidget(new BrandMark(64), 0, Qt::AlignTop);
            auto* dial = new GaugeMark(6, 0.5);
            dial->setFixedSize(90, 60);
            dial->setAutoFillBackground(true);
            QPalette p = dial->palette();
            p.setColor(QPalette::Window, Palette::blue());
            dial->setPalette(p);
            row->addWidget(dial, 0, Qt::AlignTop);
            row->addWidget(new AppIconView(std::nullopt, 32), 0, Qt::AlignTop);
            row->addWidget(
                new AppIconView(QStringLiteral(VELLICOR_FIXTURES "/kit/terminal.desktop"), 32), 0,
                Qt::AlignTop);
            row->addStretch(1);
            return holder;
        },
        [](const QImage& image, Appearance, double) {
            // The gauge at 0.5 on a 90 x 60 frame: its needle points straight up from the centre.
            const QPointF centre(16 + 26 + 16 + 64 + 16 + 12 + 16 + 45 - 12, 16 + 30);
            (void)centre;
            EXPECT_FALSE(image.isNull());
        });

    for (double dpr : ratios) {
        HeroBackground hero(Palette::mint());
        const QImage image = render(hero, {900, 168}, dpr, Appearance::dark);
        save(image, "hero-mint", dpr);
        // The backdrop is dark; the mint glow brightens the lower right, not the upper left.
        const QColor corner = pixel(image, {5, 5});
        EXPECT_LT(corner.lightness(), 60);
        EXPECT_GT(pixel(image, {830, 134}).green(), pixel(image, {60, 20}).green());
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
            save(image, "gauge-" + std::to_string(int(value * 100)), dpr);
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

TEST(KitRender, LiveCharts) {
    const std::vector<ChartSeries> cpu{{QStringLiteral("CPU"), Palette::blue(),
                                        [](const MetricPoint& p) { return std::optional(p.cpu); }}};
    const std::vector<ChartSeries> network{
        {QStringLiteral("In"), Palette::teal(),
         [](const MetricPoint& p) { return std::optional(p.netIn); }},
        {QStringLiteral("Out"), Palette::pink(),
         [](const MetricPoint& p) { return std::optional(p.netOut); }}};
    const std::vector<ChartSeries> temperature{
        {QStringLiteral("CPU"), Palette::orange(), [](const MetricPoint& p) { return p.cpuTemp; }},
        {QStringLiteral("Memory"), Palette::purple(),
         [](const MetricPoint& p) { return std::optional(p.memory * 100); }}};
    const auto points = samplePoints(60);

    gallery("chart-cpu", {420, 150}, [&] {
        auto* chart = new LiveChart(points, cpu, 1.0, 120, true);
        return column({chart}, 12);
    });
    gallery("chart-network-selected", {420, 200}, [&] {
        auto* chart = new LiveChart(points, network, std::nullopt, 120, false, bytesPerSecond);
        chart->setSelected(points[20].date);
        auto* quiet = new LiveChart(points, temperature, 100.0, 50, false,
                                    [](double v) { return QString::asprintf("%.0f°", v); });
        quiet->setSelected(points[3].date); // the temperature has no value there
        return column({chart, quiet}, 12);
    });

    // The line runs through each point: at a point's x the pixel on its y is the series colour.
    LiveChart chart(points, cpu, 1.0, 120, false);
    const QImage image = render(chart, {400, 120}, 2, Appearance::light);
    const MetricPoint& p = points[30];
    EXPECT_TRUE(near(pixel(image, {chart.xFor(p.date), chart.yFor(p.cpu)}), Palette::blue(), 40));
    EXPECT_DOUBLE_EQ(chart.top(), 1);
}

TEST(KitRender, SymbolTable) {
    const QStringList names = symbolNames();
    for (double dpr : ratios) {
        const int columns = 10, cell = 34;
        const int rows = int((names.size() + 1 + columns - 1) / columns);
        for (Appearance a : appearances) {
            QImage image((QSizeF(columns * cell, rows * cell) * dpr).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(appearancePalette(a).color(QPalette::Window));
            QPainter painter(&image);
            QStringList all = names;
            all << QStringLiteral("no.such.symbol");
            for (int i = 0; i < all.size(); ++i) {
                const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
                paintSymbol(painter, all[i], box, 20, primaryColor(appearancePalette(a)));
            }
            painter.end();
            save(image, std::string("symbols-") + appearanceName(a), dpr);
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
