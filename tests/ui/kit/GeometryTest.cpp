// The numbers that decide the kit's pictures: gauge angles, bar widths, chart scales and the
// spline through given points.

#include "model/Formatters.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/GaugeMark.h"
#include "ui/kit/HeroBackground.h"
#include "ui/kit/IconBadge.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/SegmentBar.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Spline.h"
#include "ui/kit/UsageBar.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

void expectPoint(QPointF actual, QPointF expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST(GaugeGeometry, NeedleFollowsTheValueAlongTheTrack) {
    struct Case {
        double value, angle;
        QPointF tip; // on a 100 x 100 frame, line width 10: radius 45, needle 31.5
    };
    const double s = 31.5 / std::sqrt(2.0);
    const Case cases[] = {
        {0.0, 135, {50 - s, 50 + s}}, // lower left, along the track's start
        {0.5, 270, {50, 50 - 31.5}},  // straight up
        {1.0, 405, {50 + s, 50 + s}}, // lower right, along the track's end
    };
    for (const Case& c : cases) {
        const GaugeGeometry g = gaugeGeometry({100, 100}, 10, c.value);
        EXPECT_DOUBLE_EQ(g.valueAngle, c.angle) << c.value;
        EXPECT_DOUBLE_EQ(g.radius, 45);
        expectPoint(g.needleTip, c.tip);
    }
    // The brand's reading points up and to the right.
    const GaugeGeometry brand = gaugeGeometry({100, 100}, 10, 0.68);
    EXPECT_GT(brand.needleTip.x(), 50);
    EXPECT_LT(brand.needleTip.y(), 50);
}

TEST(GaugeGeometry, SizedByTheShorterSideAndCentred) {
    const GaugeGeometry wide = gaugeGeometry({200, 80}, 8, 0.5);
    expectPoint(wide.centre, {100, 40});
    EXPECT_DOUBLE_EQ(wide.radius, 36); // 80 / 2 - 8 / 2: the stroke's outer edge meets the frame
    const GaugeGeometry tall = gaugeGeometry({80, 200}, 8, 0.5);
    expectPoint(tall.centre, {40, 100});
    EXPECT_DOUBLE_EQ(tall.radius, 36);
    // A thicker line shrinks the radius by half the extra width; needle and hub grow with it.
    const GaugeGeometry thick = gaugeGeometry({80, 80}, 12, 0.5);
    EXPECT_DOUBLE_EQ(thick.radius, 34);
    EXPECT_DOUBLE_EQ(thick.needleWidth, 0.8 * 12);
    EXPECT_DOUBLE_EQ(thick.hubDiameter, 1.6 * 12);
}

TEST(BrandMarkGeometry, ScalesWithTheSideAndKeepsAThinnestDial) {
    const BrandMarkGeometry rail = brandMarkGeometry(26);
    EXPECT_NEAR(rail.cornerRadius, 6.175, 1e-9);
    EXPECT_NEAR(rail.dialLineWidth, 2.86, 1e-9);
    EXPECT_NEAR(rail.dialPadding, 4.42, 1e-9);
    EXPECT_NEAR(rail.dial.width(), 17.16, 1e-9);
    EXPECT_NEAR(rail.dialOffset, 0.78, 1e-9);
    EXPECT_NEAR(rail.dial.top(), 4.42 + 0.78, 1e-9);
    EXPECT_NEAR(rail.dial.left(), 4.42, 1e-9);
    EXPECT_DOUBLE_EQ(brandMarkGeometry(12).dialLineWidth, 1.6);
}

TEST(IconBadgeMetrics, HalfSizeSymbolAndCornerOfPointTwoEight) {
    struct Case {
        double size, symbol, radius;
    };
    for (Case c : {Case{20, 10, 5.6}, Case{34, 17, 9.52}, Case{36, 18, 10.08}}) {
        EXPECT_DOUBLE_EQ(iconBadgeMetrics(c.size).symbolPointSize, c.symbol);
        EXPECT_NEAR(iconBadgeMetrics(c.size).cornerRadius, c.radius, 1e-12);
    }
}

TEST(UsageBarFill, ClampsAndNeverGoesNarrowerThanTheBarIsHigh) {
    struct Case {
        double fraction, width;
        bool visible;
    };
    const Case cases[] = {
        {0, 6, false},    {0.0005, 6, false}, {0.002, 6, true}, // 300 * 0.002 = 0.6 -> 6
        {0.5, 150, true}, {1.7, 300, true},   {-0.2, 6, false}, {NAN, 6, false},
    };
    for (const Case& c : cases) {
        const UsageBarFill fill = usageBarFill(c.fraction, 300, 6);
        EXPECT_DOUBLE_EQ(fill.width, c.width) << c.fraction;
        EXPECT_EQ(fill.visible, c.visible) << c.fraction;
    }
}

TEST(SegmentLayout, PartsShareTheWidthOfAtLeastOne) {
    auto widths = [](std::vector<double> values, double w) {
        std::vector<Segment> parts;
        for (double v : values)
            parts.push_back({QStringLiteral("x"), v, Qt::red});
        return segmentLayout(parts, w);
    };
    // Less than 1 in all: shares of 1, the right half stays empty.
    auto half = widths({0.2, 0.3}, 200);
    EXPECT_DOUBLE_EQ(half[0].x, 0);
    EXPECT_DOUBLE_EQ(half[0].width, 40 - 1.5);
    EXPECT_DOUBLE_EQ(half[1].x, 40);
    EXPECT_DOUBLE_EQ(half[1].width, 60 - 1.5);
    // 30 and 70 share the width 3 : 7.
    auto split = widths({30, 70}, 200);
    EXPECT_DOUBLE_EQ(split[0].width, 60 - 1.5);
    EXPECT_DOUBLE_EQ(split[1].x, 60);
    EXPECT_DOUBLE_EQ(split[1].width, 140 - 1.5);
    // A part narrower than the gap vanishes; the next one still keeps the gap.
    auto tiny = widths({0.005, 0.5}, 200);
    EXPECT_DOUBLE_EQ(tiny[0].width, 0);
    EXPECT_DOUBLE_EQ(tiny[1].x, 1.5);
}

TEST(SparklineScale, TopFromTheValuesOrTheFixedTop) {
    EXPECT_DOUBLE_EQ(sparklineTop({}, std::nullopt), 0.0001);
    EXPECT_DOUBLE_EQ(sparklineTop({0, 0, 0}, std::nullopt), 0.0001);
    EXPECT_DOUBLE_EQ(sparklineTop({1, 4, 2}, std::nullopt), 4.6);
    EXPECT_DOUBLE_EQ(sparklineTop({1, 4, 2}, 1.0), 1);
    EXPECT_DOUBLE_EQ(sparklineTop({1}, -3.0), 0.0001);
    EXPECT_DOUBLE_EQ(sparklineTop({1, NAN, 2}, std::nullopt), 2.3);

    // With a top of 1, values of 0.5 run at half height; zeros along the bottom.
    for (const QPointF& p : sparklinePoints({0.5, 0.5, 0.5}, 1, {90, 40}))
        EXPECT_DOUBLE_EQ(p.y(), 20);
    const auto flat = sparklinePoints({0, 0}, sparklineTop({0, 0}, std::nullopt), {90, 40});
    EXPECT_DOUBLE_EQ(flat[0].y(), 40);
    EXPECT_DOUBLE_EQ(flat[1].x(), 90);
}

TEST(CardinalSpline, PassesThroughEveryPointWithControlsAlongTheNeighbours) {
    const std::vector<QPointF> points{{0, 0}, {10, 10}, {20, 30}, {30, 40}};
    const auto segments = cardinalSpline(points);
    ASSERT_EQ(segments.size(), 3u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        expectPoint(segments[i].from, points[i]);
        expectPoint(segments[i].to, points[i + 1]);
    }
    // Tension 0.5: controls a twelfth of the way along the line between the neighbours.
    expectPoint(segments[1].control1, QPointF(10, 10) + (QPointF(20, 30) - QPointF(0, 0)) / 12);
    expectPoint(segments[1].control2, QPointF(20, 30) - (QPointF(30, 40) - QPointF(10, 10)) / 12);
    // The ends use their own point as the missing neighbour.
    expectPoint(segments[0].control1, QPointF(0, 0) + (QPointF(10, 10) - QPointF(0, 0)) / 12);
    expectPoint(segments[2].control2, QPointF(30, 40) - (QPointF(30, 40) - QPointF(20, 30)) / 12);

    // The drawn path goes through the points.
    const QPainterPath path = splinePath(points);
    for (const QPointF& p : points) {
        bool found = false;
        for (int i = 0; i < path.elementCount(); ++i)
            if (QPointF(path.elementAt(i)) == p) found = true;
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(cardinalSpline({{1, 1}}).empty());
}

TEST(CardinalSpline, NeverLeavesTheBandOfItsPoints) {
    // y grows downwards on screen, so the band is [lowest y, highest y] of the points either way.
    const std::vector<std::vector<double>> cases{
        {0, 0, 0, 100, 0, 0, 0},     // a lone spike between idle samples: no dip under zero
        {100, 100, 99, 100, 100},    // a plateau at the top: no bulge over it
        {0, 0, 80, 100, 100.5, 100}, // a climb that nearly levels off
        {0, 50, 0, 50, 0, 50},       // a zigzag
        {30, 30},                    // two points
        {10, 90, 10},                // peak from the first stretch
    };
    for (const auto& values : cases) {
        std::vector<QPointF> points;
        for (std::size_t i = 0; i < values.size(); ++i)
            points.emplace_back(10.0 * double(i) + (i % 2 ? 3 : 0), values[i]); // uneven steps
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const QPainterPath path = splinePath(points);
        for (int k = 0; k <= 1000; ++k) {
            const double y = path.pointAtPercent(k / 1000.0).y();
            EXPECT_GE(y, *low - 1e-9) << "case starting " << values[0] << " at " << k;
            EXPECT_LE(y, *high + 1e-9) << "case starting " << values[0] << " at " << k;
        }
        // Each stretch's handles lie within the rise of its own two ends.
        for (const CubicSegment& s : cardinalSpline(points))
            for (const QPointF& c : {s.control1, s.control2}) {
                EXPECT_GE(c.y(), std::min(s.from.y(), s.to.y()) - 1e-9);
                EXPECT_LE(c.y(), std::max(s.from.y(), s.to.y()) + 1e-9);
            }
    }
    // A peak is passed flat and the curve stays smooth through it: both handles level with it.
    const auto peak = cardinalSpline({{0, 0}, {10, 100}, {20, 0}});
    EXPECT_DOUBLE_EQ(peak[0].control2.y(), 100);
    EXPECT_DOUBLE_EQ(peak[1].control1.y(), 100);
    EXPECT_LT(peak[0].control2.x(), 10);
    EXPECT_GT(peak[1].control1.x(), 10);
}

TEST(LiveChartScale, DefaultTopAndPercentFormat) {
    auto at = [](int i) { return Time(std::chrono::seconds(1'700'000'000 + 2 * i)); };
    std::vector<MetricPoint> points(3);
    for (int i = 0; i < 3; ++i)
        points[i].date = at(i);
    points[0].cpu = 0.2, points[1].cpu = 0.4, points[2].cpu = 0.3;
    points[0].netIn = 500'000, points[1].netIn = 2'000'000, points[2].netIn = 1'000;
    const ChartSeries cpu{QStringLiteral("CPU"), Qt::blue,
                          [](const MetricPoint& p) { return std::optional(p.cpu); }};
    const ChartSeries net{QStringLiteral("In"), Qt::green,
                          [](const MetricPoint& p) { return std::optional(p.netIn); }};
    const ChartSeries none{QStringLiteral("None"), Qt::red,
                           [](const MetricPoint&) { return std::optional<double>(); }};

    EXPECT_DOUBLE_EQ(chartDefaultMaxY(points, {cpu}), 1);
    EXPECT_DOUBLE_EQ(chartDefaultMaxY(points, {net}), 2'300'000);
    EXPECT_DOUBLE_EQ(chartDefaultMaxY(points, {none}), 1);
    EXPECT_DOUBLE_EQ(chartDefaultMaxY({}, {cpu}), 1);
    points[1].cpu = 0.95;
    EXPECT_DOUBLE_EQ(chartDefaultMaxY(points, {cpu}), 1.15 * 0.95);

    EXPECT_EQ(chartPercentFormat(0.256), QStringLiteral("26%"));
    EXPECT_EQ(chartPercentFormat(1.0), QStringLiteral("100%"));
    EXPECT_EQ(chartPercentFormat(0.004), QStringLiteral("0%"));

    EXPECT_EQ(chartAxisValues(1), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(chartAxisValues(2'300'000), (std::vector<double>{0, 1e6, 2e6}));
    EXPECT_EQ(chartAxisValues(0), (std::vector<double>{0}));
}

TEST(LiveChartScale, ValueLabelsReadApart) {
    const LiveChart::Format bytes = [](double v) {
        return QString::fromStdString(formatBytesCompact(v));
    };
    const LiveChart::Format degrees = [](double v) {
        return QString::fromStdString(formatFixed(v, 0) + "\u00b0");
    };
    auto labels = [](const std::vector<double>& values, const LiveChart::Format& format) {
        QStringList texts;
        for (double v : values)
            texts << format(v);
        return texts.join(' ');
    };
    struct Case {
        double top;
        LiveChart::Format format;
        const char* shown;
    };
    const Case cases[] = {
        {690, bytes, "0K 1K"},        // a quiet network: one step above the top, not "0K" thrice
        {1725, bytes, "0K 1K"},       // steps of 500 would read 0K 0K 1K 1K
        {1, bytes, "0K 1K"},          // nothing at all yet
        {3450, bytes, "0K 1K 2K 3K"}, // round steps that read apart are kept
        {2'300'000, bytes, "0K 977K 1.9M"}, // steps of a million bytes
        {1, degrees, "0\u00b0 1\u00b0"},
        {103.5, degrees, "0\u00b0 50\u00b0 100\u00b0"},
        {1, chartPercentFormat, "0% 50% 100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(chartAxisValues(c.top, 3, c.format), c.format), QString::fromUtf8(c.shown))
            << c.top;
    // A format that reads every value alike leaves only the zero line labelled.
    EXPECT_EQ(chartAxisValues(1e6, 3, [](double) { return QStringLiteral("x"); }),
              (std::vector<double>{0}));

    // The chart's top reaches its highest label, so every label lies on the plot.
    auto at = [](int i) { return Time(std::chrono::seconds(1'700'000'000 + 2 * i)); };
    std::vector<MetricPoint> points(3);
    for (int i = 0; i < 3; ++i) {
        points[i].date = at(i);
        points[i].netIn = 300 + 100 * i;
    }
    const ChartSeries in{QStringLiteral("In"), Qt::green,
                         [](const MetricPoint& p) { return std::optional(p.netIn); }};
    LiveChart chart(points, {in}, std::nullopt, 150, true, bytes);
    chart.resize(400, 150);
    EXPECT_EQ(chart.axisValues(), (std::vector<double>{0, 1000}));
    EXPECT_DOUBLE_EQ(chart.top(), 1000);
    EXPECT_NEAR(chart.yFor(1000), chart.plotRect().top(), 1e-9);

    // With no value and no top of its own there is no scale to tell: no labels at all. A
    // chart with its own top keeps it.
    const ChartSeries temp{QStringLiteral("CPU"), Qt::red,
                           [](const MetricPoint& p) { return p.cpuTemp; }};
    EXPECT_TRUE(LiveChart(points, {temp}, std::nullopt, 150, true, degrees).axisValues().empty());
    EXPECT_EQ(LiveChart(points, {temp}, 1.0, 150, true).axisValues(),
              (std::vector<double>{0, 0.5, 1}));
}

TEST(LiveChartSelection, NearestPointWithTheEarlierOneWinningATie) {
    auto at = [](double s) {
        return Time(
            std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(1e9 + s)));
    };
    std::vector<MetricPoint> points(3);
    points[0].date = at(0), points[1].date = at(2), points[2].date = at(4);
    EXPECT_EQ(nearestPointIndex(points, at(1)), 0u); // halfway: the earlier
    EXPECT_EQ(nearestPointIndex(points, at(1.1)), 1u);
    EXPECT_EQ(nearestPointIndex(points, at(3)), 1u);
    EXPECT_EQ(nearestPointIndex(points, at(99)), 2u);
    EXPECT_EQ(nearestPointIndex(points, at(-5)), 0u);
    EXPECT_FALSE(nearestPointIndex({}, at(0)));
}

TEST(HeroGlows, CirclesAsTallAsTheCardAndPlacedAroundItsCentre) {
    const auto glows = heroGlows({900, 168}, Qt::green);
    ASSERT_EQ(glows.size(), 3u);
    for (const HeroGlow& g : glows)
        EXPECT_DOUBLE_EQ(g.diameter, 168);
    expectPoint(glows[0].centre, {450 + 380, 84 + 50}); // tint: towards the trailing side
    expectPoint(glows[1].centre, {450 + 140, 84 - 90}); // azure: right of centre, raised
    expectPoint(glows[2].centre, {450 - 380, 84 + 70}); // violet: towards the leading side
    EXPECT_NEAR(glows[0].color.alphaF(), 0.5, 0.01);
    // A short frame makes the circles smaller than their width.
    EXPECT_DOUBLE_EQ(heroGlows({900, 400}, Qt::green)[0].diameter, 340);
}

TEST(ContinuousRoundedRect, StaysInsideItsRectangleAndBecomesACapsule) {
    for (double radius : {0.0, 5.6, 14.0, 50.0}) {
        const QRectF r(10, 10, 60, 30);
        const QPainterPath path = continuousRoundedRect(r, radius);
        EXPECT_TRUE(r.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(path.boundingRect())) << radius;
        EXPECT_TRUE(path.contains(r.center()));
    }
    // A corner radius of half the height or more ends in half circles: the corner point of
    // the rectangle lies outside, the middle of each end inside.
    const QPainterPath pill = continuousRoundedRect(QRectF(0, 0, 60, 20), 40);
    EXPECT_FALSE(pill.contains(QPointF(1, 1)));
    EXPECT_TRUE(pill.contains(QPointF(0.5, 10)));
}
