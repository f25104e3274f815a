// The tray pictures: their width from what they show, where the bars stand and how high they
// are, the colours of a normal and a strained picture, and the text's place.

#include "app/tray/StatusImage.h"

#include "ui/kit/Fonts.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

using namespace vellicor;

namespace {

const StatusImageColors black{.foreground = Qt::black, .red = QColor(255, 59, 48)};
const StatusImageColors white{.foreground = Qt::white, .red = QColor(255, 69, 58)};

MenuBarReadout readout(std::vector<std::string> lines, std::vector<double> series,
                       bool strained = false) {
    return {.lines = std::move(lines), .series = std::move(series), .strained = strained};
}

bool near(const QColor& a, const QColor& b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

int alpha(const QImage& image, int x, int y) {
    return image.pixelColor(x, y).alpha();
}

// The device rows of column `x` whose coverage is more than half.
int coveredRows(const QImage& image, int x) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (alpha(image, x, y) > 128) ++rows;
    return rows;
}

// The device column fully inside bar slot `slot` of a 26-point graph box at the left edge.
int slotColumn(int slot, double dpr) {
    const double left = slot * 26.0 / 24;
    return int(std::ceil(left * dpr));
}

// The rows (in points) that hold ink, first and last; -1 when none.
std::pair<int, int> inkRows(const QImage& image, int fromX, int toX) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (alpha(image, x, y) > 100) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

} // namespace

TEST(StatusImage, WidthFollowsWhatShows) {
    using enum MenuStyle;
    const MenuBarReadout cpu = readout({"90%"}, {0.5});
    const double text = std::ceil(textWidth(kitFont(12.5, QFont::Medium), QStringLiteral("90%")));

    struct Case {
        const char* what;
        MenuBarReadout r;
        MenuMetric metric;
        MenuStyle style;
        bool icons;
        bool icon, hasText, graph;
        double width;
    };
    const Case cases[] = {
        {"all three parts, 3 apart", cpu, MenuMetric::cpu, both, true, true, true, true,
         15 + text + 26 + 6},
        {"value only", cpu, MenuMetric::cpu, value, false, false, true, false, text},
        {"graph only", cpu, MenuMetric::cpu, graph, false, false, false, true, 26},
        {"graph of nothing shows the text", readout({"AC"}, {}), MenuMetric::battery, graph, true,
         true, true, false,
         15 + 3 + std::ceil(textWidth(kitFont(12.5, QFont::Medium), QStringLiteral("AC")))},
        {"both without a series is the text", readout({"90%"}, {}), MenuMetric::cpu, both, false,
         false, true, false, text},
        {"never narrower than 14", readout({"1"}, {}), MenuMetric::fans, value, false, false, true,
         false, 14},
        {"5 points per fan", readout({"Off"}, {0, 0, 0, 0}), MenuMetric::fans, graph, false, false,
         false, true, 20},
        {"two fans: 10 wide, in 14", readout({"Off"}, {0, 0}), MenuMetric::fans, graph, false,
         false, false, true, 14},
    };
    for (const Case& c : cases) {
        const StatusImageLayout l = statusImageLayout(c.r, c.metric, c.style, c.icons);
        EXPECT_EQ(l.icon, c.icon) << c.what;
        EXPECT_EQ(l.text, c.hasText) << c.what;
        EXPECT_EQ(l.graph, c.graph) << c.what;
        EXPECT_DOUBLE_EQ(l.width, c.width) << c.what;
        for (double dpr : {1.0, 2.0}) {
            const QImage image = statusImage(c.r, c.metric, c.style, c.icons, black, dpr);
            EXPECT_EQ(image.size(), QSize(int(std::ceil(c.width * dpr)), int(22 * dpr))) << c.what;
            EXPECT_DOUBLE_EQ(image.devicePixelRatio(), dpr);
        }
    }

    // Two lines take the width of the wider, in the smaller face.
    const StatusImageLayout two =
        statusImageLayout(readout({"↑1.5M", "↓200K"}, {}), MenuMetric::network, value, false);
    EXPECT_DOUBLE_EQ(two.width,
                     std::ceil(textWidth(kitFont(9, QFont::DemiBold), QStringLiteral("↓200K"))));
}

TEST(StatusImage, BarHeightsFollowTheSeriesAndStandAtTheRight) {
    // Three values fill the last three of the 24 slots; the slots before them stay empty.
    const QImage image = statusImage(readout({"x"}, {0.25, 0.5, 1.0}), MenuMetric::cpu,
                                     MenuStyle::graph, false, black, 2);
    // Heights of 16 points times the value, standing on the box's foot 3 above the bottom.
    EXPECT_EQ(coveredRows(image, slotColumn(21, 2)), 8);
    EXPECT_EQ(coveredRows(image, slotColumn(22, 2)), 16);
    EXPECT_EQ(coveredRows(image, slotColumn(23, 2)), 32);
    EXPECT_GT(alpha(image, slotColumn(23, 2), 2 * 19 - 1), 200); // the foot
    EXPECT_EQ(alpha(image, slotColumn(23, 2), 2 * 19 + 1), 0);   // below the box
    for (int slot : {1, 10, 20}) {
        // The faint box alone: black at 0.12.
        const QColor box = image.pixelColor(slotColumn(slot, 2), 2 * 17);
        EXPECT_NEAR(box.alpha(), 31, 2) << slot;
        EXPECT_EQ(coveredRows(image, slotColumn(slot, 2)), 0) << slot;
    }

    // A value of 0, or one that is no number, still shows a sliver of 0.8 points (1.6 pixels
    // here); one above 1 is cut at the box's top.
    const QImage edges = statusImage(readout({"x"}, {0.0, NAN, 3.0}), MenuMetric::cpu,
                                     MenuStyle::graph, false, black, 2);
    EXPECT_EQ(coveredRows(edges, slotColumn(21, 2)), 2);
    EXPECT_EQ(coveredRows(edges, slotColumn(22, 2)), 2);
    EXPECT_EQ(coveredRows(edges, slotColumn(23, 2)), 32);

    // More than 24 values: only the newest 24 show.
    std::vector<double> many(30, 0.0);
    many.back() = 1;
    const QImage full =
        statusImage(readout({"x"}, many), MenuMetric::cpu, MenuStyle::graph, false, black, 2);
    EXPECT_EQ(coveredRows(full, slotColumn(23, 2)), 32);
    EXPECT_EQ(coveredRows(full, slotColumn(0, 2)), 2);
}

TEST(StatusImage, ASecondSeriesDrawsOverTheFirst) {
    MenuBarReadout r = readout({"↑0K", "↓0K"}, {1.0, 0.0});
    r.secondSeries = std::vector<double>{0.0, 1.0};
    const QImage image = statusImage(r, MenuMetric::network, MenuStyle::graph, false, black, 2);
    // The first series at 0.55 where it stands alone, the second at 0.95 (each over the box).
    const int first = alpha(image, slotColumn(22, 2), 2 * 10);
    const int second = alpha(image, slotColumn(23, 2), 2 * 10);
    EXPECT_NEAR(first, int(255 * (0.55 + 0.12 * 0.45)), 3);
    EXPECT_NEAR(second, int(255 * (0.95 + 0.12 * 0.05)), 3);
}

TEST(StatusImage, FansStandAsOneBarEach) {
    // Two fans at rest: a 10-point box with two bars of 1 point at 1 and 6.
    const QImage image =
        statusImage(readout({"Off"}, {0, 0}), MenuMetric::fans, MenuStyle::graph, false, black, 2);
    for (int left : {1, 6}) {
        EXPECT_EQ(coveredRows(image, 2 * left + 2), 2) << left;
        EXPECT_GT(alpha(image, 2 * left + 2, 2 * 18 + 1), 200) << left;
    }
    EXPECT_EQ(coveredRows(image, 2 * 5), 0); // between the bars: the box alone
    // A fan at an eighth of its range: 2 points high.
    const QImage eighth = statusImage(readout({"1800"}, {0.125}), MenuMetric::fans,
                                      MenuStyle::graph, false, black, 2);
    EXPECT_EQ(coveredRows(eighth, 2 * 1 + 2), 4);
}

TEST(StatusImage, DrawnInThePanelsColourOrAllRedWhenStrained) {
    const MenuBarReadout calm = readout({"50%"}, {1.0});
    MenuBarReadout strained = calm;
    strained.strained = true;
    for (const StatusImageColors& colors : {black, white}) {
        for (const auto& [r, expected] :
             {std::pair{calm, colors.foreground}, std::pair{strained, colors.red}}) {
            const QImage image = statusImage(r, MenuMetric::cpu, MenuStyle::both, true, colors, 2);
            const StatusImageLayout l =
                statusImageLayout(r, MenuMetric::cpu, MenuStyle::both, true);
            // The newest bar, and some ink in the icon and in the text.
            const int barX = int(std::ceil(2 * (l.width - 26.0 / 24)));
            const QColor bar = image.pixelColor(barX, 2 * 12);
            EXPECT_TRUE(near(bar, expected)) << bar.name().toStdString();
            bool iconInk = false, textInk = false;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < 30; ++x)
                    if (image.pixelColor(x, y).alpha() > 200) {
                        iconInk = true;
                        EXPECT_TRUE(near(image.pixelColor(x, y), expected));
                    }
                for (int x = 36; x < int(2 * (18 + l.textWidth)); ++x)
                    if (image.pixelColor(x, y).alpha() > 200) textInk = true;
            }
            EXPECT_TRUE(iconInk);
            EXPECT_TRUE(textInk);
        }
    }
}

TEST(StatusImage, OneLineIsCentredTwoLinesStack) {
    const QImage one =
        statusImage(readout({"88%"}, {}), MenuMetric::cpu, MenuStyle::value, false, black, 2);
    const auto [top, bottom] = inkRows(one, 0, one.width());
    // Figures without descenders sit a little above the middle.
    EXPECT_GE(top, 2 * 4);
    EXPECT_LE(bottom, 2 * 18);
    EXPECT_NEAR((top + bottom) / 2.0, 2 * 11, 2 * 2);

    const QImage two = statusImage(readout({"↑1.5M", "↓200K"}, {}), MenuMetric::network,
                                   MenuStyle::value, false, black, 2);
    const auto [upperTop, upperBottom] = inkRows(two, 0, two.width());
    EXPECT_LT(upperTop, 2 * 4);     // the first line near the top edge
    EXPECT_GT(upperBottom, 2 * 15); // the second near the bottom edge
    // A gap between the lines.
    bool gap = false;
    for (int y = 2 * 8; y < 2 * 14 && !gap; ++y) {
        bool ink = false;
        for (int x = 0; x < two.width(); ++x)
            ink = ink || alpha(two, x, y) > 100;
        gap = !ink;
    }
    EXPECT_TRUE(gap);
}
