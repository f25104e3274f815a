// The tray's square pictures: which picture each style takes, the figures a value picture
// shows and how tall they stand, where the bars stand and how high they are, and the colours
// of a normal and a strained picture.

#include "app/tray/StatusImage.h"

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

// The rows of column `x` whose coverage is more than half.
int coveredRows(const QImage& image, int x) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (alpha(image, x, y) > 128) ++rows;
    return rows;
}

// The first and last row and column holding ink (coverage over 100) within rows
// [fromY, toY); all -1 when none.
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
    int width() const { return left < 0 ? 0 : right - left + 1; }
};
Ink ink(const QImage& image, int fromY, int toY) {
    Ink r;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (alpha(image, x, y) > 100) {
                if (r.top < 0) r.top = y;
                r.bottom = y;
                r.left = r.left < 0 ? x : std::min(r.left, x);
                r.right = std::max(r.right, x);
            }
    return r;
}

} // namespace

TEST(StatusImage, TheStyleAndTheHostChooseThePicture) {
    using enum MenuStyle;
    const MenuBarReadout history = readout({"36%"}, {0.2, 0.4});
    const MenuBarReadout none = readout({"AC"}, {});
    struct Case {
        MenuStyle style;
        bool labels;
        const MenuBarReadout& r;
        StatusPicture expected;
    };
    const Case cases[] = {
        {graph, false, history, StatusPicture::graph},
        {graph, true, history, StatusPicture::graph},
        {value, false, history, StatusPicture::value},
        {value, true, history, StatusPicture::value},
        // "both": the chart beside a label, the figures where no label shows.
        {both, true, history, StatusPicture::graph},
        {both, false, history, StatusPicture::value},
        // No history to chart: the figures.
        {graph, true, none, StatusPicture::value},
        {both, true, none, StatusPicture::value},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusPicture(c.r, c.style, c.labels), c.expected)
            << rawValue(c.style) << " labels " << c.labels << " " << c.r.lines[0];
}

TEST(StatusImage, FiguresDropWhatDoesNotFitASquare) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<QString> figures;
    };
    const Case cases[] = {
        {{"36%"}, {"36"}},
        {{"100%"}, {"100"}},
        {{"81% 11W"}, {"81"}}, // battery: the charge, not the watts
        {{"64°"}, {"64"}},
        {{"1800"}, {"1800"}},
        {{"Off"}, {"Off"}},
        {{"—"}, {"—"}},
        {{"AC"}, {"AC"}},
        {{"↑1.5M", "↓200K"}, {"1.5M", "200K"}},
        {{"R 12M", "W 340K"}, {"12M", "340K"}},
        {{"↑1023K", "↓999K"}, {"1.0M", "999K"}},
        {{"R 1536M", "W 1.5G"}, {"1.5G", "1.5G"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(squareFigures(readout(c.lines, {})), c.figures) << c.lines[0];
}

TEST(StatusImage, FiguresFillTheSquareAndStandAtLeastNinePixelsAt22) {
    // One figure: from two digits up to the widest a metric shows, as tall as the square
    // takes, within its edges.
    for (const char* figure : {"36", "100", "8888", "1.2M", "999K"}) {
        const QImage image =
            statusImage(readout({figure}, {}), MenuMetric::cpu, StatusPicture::value, black, 22);
        const Ink i = ink(image, 0, 22);
        EXPECT_GE(i.height(), 9) << figure;
        EXPECT_LE(i.height(), 15) << figure;
        EXPECT_GE(i.left, 0) << figure;
        EXPECT_LE(i.right, 21) << figure;
        // Centred, give or take a pixel.
        EXPECT_NEAR(i.left, 21 - i.right, 1.5) << figure;
        EXPECT_NEAR(i.top, 21 - i.bottom, 1.5) << figure;
    }
    // Two digits are as tall as the square allows: 13 of 22.
    EXPECT_GE(
        ink(statusImage(readout({"36%"}, {}), MenuMetric::cpu, StatusPicture::value, black, 22), 0,
            22)
            .height(),
        13);

    // Two figures stack, each in its half, with a gap between them.
    for (const auto& lines : {std::vector<std::string>{"↑1.5M", "↓200K"},
                              std::vector<std::string>{"R 1023K", "W 888M"}}) {
        const QImage image =
            statusImage(readout(lines, {}), MenuMetric::network, StatusPicture::value, black, 22);
        const Ink upper = ink(image, 0, 11);
        const Ink lower = ink(image, 11, 22);
        EXPECT_GE(upper.height(), 9) << lines[0];
        EXPECT_GE(lower.height(), 9) << lines[1];
        EXPECT_LT(upper.bottom + 1, lower.top) << lines[0];
        EXPECT_LE(upper.right, 21);
        EXPECT_LE(lower.right, 21);
    }
    // A dash keeps the figures' height: it is not blown up to fill the square.
    const Ink dash = ink(
        statusImage(readout({"—"}, {}), MenuMetric::temperature, StatusPicture::value, black, 22),
        0, 22);
    EXPECT_GT(dash.height(), 0);
    EXPECT_LE(dash.height(), 3);
}

TEST(StatusImage, PicturesAreSquareAtEverySize) {
    for (int side : {16, 22, 24, 32, 48})
        for (StatusPicture picture : {StatusPicture::graph, StatusPicture::value}) {
            const QImage image = statusImage(readout({"↑1.5M", "↓200K"}, {0.5, 1.0}),
                                             MenuMetric::network, picture, black, side);
            EXPECT_EQ(image.size(), QSize(side, side));
            EXPECT_GT(ink(image, 0, side).height(), side / 2) << side;
        }
}

TEST(StatusImage, BarHeightsFollowTheSeriesAndStandAtTheRight) {
    // At 22 pixels the chart is 18 one-pixel slots, columns 2 to 19, rows 2 to 19; three
    // values fill the last three.
    const QImage image = statusImage(readout({"x"}, {1.0 / 6, 0.5, 1.0}), MenuMetric::cpu,
                                     StatusPicture::graph, black, 22);
    EXPECT_EQ(coveredRows(image, 17), 3);
    EXPECT_EQ(coveredRows(image, 18), 9);
    EXPECT_EQ(coveredRows(image, 19), 18);
    EXPECT_GT(alpha(image, 19, 19), 200); // the foot
    EXPECT_EQ(alpha(image, 19, 21), 0);   // below the box
    for (int x : {3, 10, 16}) {
        // The faint box alone: black at 0.14.
        EXPECT_NEAR(alpha(image, x, 10), 36, 2) << x;
        EXPECT_EQ(coveredRows(image, x), 0) << x;
    }

    // A value of 0, or one that is no number, still shows a sliver of a pixel; one above 1 is
    // cut at the box's top. Only the newest 18 of more values show.
    std::vector<double> many(30, 0.0);
    many[11] = 1; // the 19th newest: off the chart
    many[12] = NAN;
    many.back() = 3;
    const QImage edges =
        statusImage(readout({"x"}, many), MenuMetric::cpu, StatusPicture::graph, black, 22);
    EXPECT_EQ(coveredRows(edges, 19), 18);
    EXPECT_EQ(coveredRows(edges, 2), 1);
    EXPECT_EQ(coveredRows(edges, 18), 1);
    for (int x = 2; x < 19; ++x)
        EXPECT_LE(coveredRows(edges, x), 1) << x;
}

TEST(StatusImage, ASecondSeriesDrawsOverTheFirst) {
    MenuBarReadout r = readout({"↑0K", "↓0K"}, {1.0, 0.0});
    r.secondSeries = std::vector<double>{0.0, 1.0};
    const QImage image = statusImage(r, MenuMetric::network, StatusPicture::graph, black, 22);
    // The first series at 0.55 where it stands alone, the second at 0.95 (each over the box).
    EXPECT_NEAR(alpha(image, 18, 10), int(255 * (0.55 + 0.14 * 0.45)), 3);
    EXPECT_NEAR(alpha(image, 19, 10), int(255 * (0.95 + 0.14 * 0.05)), 3);
}

TEST(StatusImage, FansStandAsOneBarEach) {
    // Two fans: two halves of the chart, each with a bar in its middle.
    const QImage image = statusImage(readout({"1800"}, {0.5, 1.0}), MenuMetric::fans,
                                     StatusPicture::graph, black, 22);
    EXPECT_EQ(coveredRows(image, 6), 9);
    EXPECT_EQ(coveredRows(image, 15), 18);
    EXPECT_EQ(coveredRows(image, 2), 0);  // beside the bars: the box alone
    EXPECT_EQ(coveredRows(image, 11), 0); // between them
}

TEST(StatusImage, DrawnInThePanelsColourOrAllRedWhenStrained) {
    for (const StatusImageColors& colors : {black, white})
        for (bool strained : {false, true})
            for (StatusPicture picture : {StatusPicture::graph, StatusPicture::value}) {
                const QColor expected = strained ? colors.red : colors.foreground;
                const QImage image = statusImage(readout({"50%"}, {1.0}, strained), MenuMetric::cpu,
                                                 picture, colors, 22);
                int solid = 0;
                for (int y = 0; y < 22; ++y)
                    for (int x = 0; x < 22; ++x)
                        if (alpha(image, x, y) > 220) {
                            ++solid;
                            EXPECT_TRUE(near(image.pixelColor(x, y), expected))
                                << x << "," << y << " "
                                << image.pixelColor(x, y).name().toStdString();
                        }
                EXPECT_GT(solid, 10);
            }
}
