// The kit's components as a user sees them: each drawn from fixed data in light and dark
// windows (and in the themes where it changes), at 1x and 2x.

#include "gallery/Gallery.h"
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

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <string>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// For the sections that paint images themselves; they match the defaults of shoot.
constexpr Appearance appearances[] = {Appearance::light, Appearance::dark};
constexpr double ratios[] = {1, 2};

// A plain widget holding others in a padded column, so shadows that reach outside a
// component show in the picture.
QWidget* column(std::initializer_list<QWidget*> items, int margin = 16, int spacing = 12) {
    // The holder has no parent and owns the items once they are in its layout. Returned from a
    // maker, it passes to the parent widget that shoot builds, so nothing here needs deleting.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    for (QWidget* w : items)
        layout->addWidget(w);
    // Takes up the spare height, so the items stay together at the top and are not spread over the
    // picture.
    layout->addStretch(1);
    return holder;
}

// Makes a repeatable series from sine waves, with points 2 s apart: 60 points span 118 s. The
// result depends on count alone, so pictures from different runs can be compared.
std::vector<MetricPoint> samplePoints(int count) {
    std::vector<MetricPoint> points(count);
    for (int i = 0; i < count; ++i) {
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
        // Stays between 0.05 and 0.65, because the two waves add at most 0.3 either way to 0.35;
        // the cpu charts are given 1.0 to go with these fractions.
        points[i].cpu = 0.35 + 0.25 * std::sin(i / 4.0) + 0.05 * std::cos(i * 1.3);
        points[i].memory = 0.62 + 0.02 * std::sin(i / 9.0);
        // Squaring the wave keeps it from going below zero, so the rate runs from 400,000 to
        // 700,000. The outgoing rate is built the same way and runs from 90,000 to 150,000.
        points[i].netIn = 400'000 + 300'000 * std::sin(i / 5.0) * std::sin(i / 5.0);
        points[i].netOut = 90'000 + 60'000 * std::cos(i / 3.0) * std::cos(i / 3.0);
        // Leaves every seventh point without a temperature, at 3, 10, 17 and so on. The charts
        // section selects point 3 to show a missing value, so the two must change together.
        if (i % 7 != 3) points[i].cpuTemp = 55 + 10 * std::sin(i / 6.0);
    }
    return points;
}

// The unit changes at 1,048,576: 524,288 gives "512 KB/s" and 1,572,864 gives "1.5 MB/s".
QString bytesPerSecond(double v) {
    if (v >= 1024 * 1024) return QString::asprintf("%.1f MB/s", v / 1024 / 1024);
    return QString::asprintf("%.0f KB/s", v / 1024);
}

// Sends the enter event straight to the widget, so the hovered look needs no real pointer and no
// window on a screen. sendEvent handles it before returning and does not take the event over, so
// it can live on the stack.
void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

} // namespace

GALLERY_SECTION(brand) {
    gallery.shoot("brand-mark", {96, 96}, [] { return new BrandMark(72); });
}

GALLERY_SECTION(themes) {
    ThemeSource prefs;
    for (AppTheme theme : allAppThemes) {
        // shoot calls its maker before it returns, so each picture is drawn under the theme set in
        // this round.
        prefs.setTheme(theme);
        // The theme's raw value is part of the name; without it each theme would overwrite the
        // files of the one before.
        gallery.shoot("themed-background-" + std::string(rawValue(theme)), {120, 60},
                      [&] { return new ThemedBackground(prefs); },
                      {Appearance::light, Appearance::dark}, {1});
    }
}

GALLERY_SECTION(panels) {
    gallery.shoot("panel", {380, 250}, [] {
        auto* titled = new Panel(QStringLiteral("Battery details"), QStringLiteral("battery.100"),
                                 Palette::green(), QStringLiteral("Health, cycles and power"));
        titled->addContent(new InfoRow(QStringLiteral("Cycle count"), QStringLiteral("412")));
        titled->addContent(
            new InfoRow(QStringLiteral("Condition"), QStringLiteral("Normal"), Palette::green()));
        titled->addContent(new UsageBar(0.72, Palette::green(), 6));
        auto* plain = new Panel;
        // Built with no arguments, so it has neither title nor icon and shows how the content sits
        // without a header above it.
        plain->addContent(
            new KitLabel(QStringLiteral("A panel without a title shows only its content."),
                         kitFont(12.5), LabelStyle::secondary));
        return column({titled, plain});
    });

    // A subtitle cut at two lines; the trailing control at the right end, at least 32 from
    // the titles.
    gallery.shoot("page-header", {560, 160}, [] {
        // The subtitle is far longer than two lines at this width, which is what makes the cut
        // visible. Shortening the text would leave the picture without its case.
        auto* header = new PageHeader(
            QStringLiteral("Temperatures & Fans"),
            QStringLiteral("Temperature sensors, fans and throttling. The chips report what they "
                           "measure every second, and this line goes on long enough to need a "
                           "third line, which is cut."),
            QStringLiteral("thermometer.medium"), Palette::orange());
        header->addTrailing(new GradientButton(
            QStringLiteral("Check"), QStringLiteral("stethoscope"), Palette::brandGradient()));
        // The underscore is there because short is a C++ keyword. This header has no subtitle, so
        // the trailing button sits beside a title alone.
        auto* short_ = new PageHeader(QStringLiteral("CPU"), std::nullopt, QStringLiteral("cpu"),
                                      Palette::blue());
        short_->addTrailing(
            new GradientButton(QStringLiteral("Go"), std::nullopt, Palette::brandGradient()));
        return column({header, short_});
    });
}

GALLERY_SECTION(hover) {
    gallery.shoot("hover-card", {560, 120}, [] {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        // The margin is 30 at the bottom and 20 elsewhere, which leaves more room below the cards.
        row->setContentsMargins(20, 20, 20, 30);
        row->setSpacing(20);
        // Holds what differs between the three cards, so one loop can build them with the same
        // margins, font and corner value.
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
            // The state is set directly here, while the rows and tiles in this file get theirs
            // through an enter event from hover().
            card->setHovering(c.hover);
            row->addWidget(card);
        }
        return holder;
    });

    gallery.shoot("hover-row", {300, 80}, [] {
        auto* quiet = new HoverRow;
        quiet->contentLayout()->addWidget(new KitLabel(QStringLiteral("Safari"), kitFont(12.5)));
        // The stretch between the two labels pushes the percentage to the right end of the row.
        quiet->contentLayout()->addStretch(1);
        quiet->contentLayout()->addWidget(new KitLabel(QStringLiteral("12.5%"), kitFont(12.5)));
        // Gets a callback that does nothing, while the first row gets none, so the picture holds a
        // row of each kind.
        auto* hovered = new HoverRow([] {});
        hovered->contentLayout()->addWidget(new KitLabel(QStringLiteral("Xcode"), kitFont(12.5)));
        hovered->contentLayout()->addStretch(1);
        hovered->contentLayout()->addWidget(new KitLabel(QStringLiteral("88.1%"), kitFont(12.5)));
        hover(hovered);
        return column({quiet, hovered}, 10, 4);
    });
}

GALLERY_SECTION(labels) {
    gallery.shoot("labels", {360, 300}, [] {
        auto* caps = new CapsLabel(QStringLiteral("memory"));
        // Zero is a count of its own here, unlike the label above, which is given no count.
        auto* counted = new CapsLabel(QStringLiteral("processes"), 0);
        auto* big = new CapsLabel(QStringLiteral("apps"), 1234);
        auto* info = new InfoRow(QStringLiteral("Model"),
                                 QStringLiteral("AMD Ryzen 7 7840U w/ Radeon 780M Graphics"));
        auto* colored = new InfoRow(QStringLiteral("Thermal state"), QStringLiteral("Nominal"),
                                    Palette::green());
        auto* holder = column({caps, counted, big, info, colored});
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new Pill(QStringLiteral("high"), Palette::red()));
        pills->addWidget(new Pill(QStringLiteral("busy"), Palette::orange()));
        pills->addWidget(
            new LegendDot(Palette::teal(), QStringLiteral("In"), QStringLiteral("1.2 MB/s")));
        pills->addWidget(new LegendDot(Palette::pink(), QStringLiteral("Out")));
        pills->addStretch(1);
        // column() has put five widgets at 0 to 4 and its stretch at 5. Inserting at 5 places the
        // pills after the last widget and moves the stretch to 6. Adding or removing an item above
        // means changing this index. The cast holds because column() installs a QVBoxLayout.
        static_cast<QVBoxLayout*>(holder->layout())->insertLayout(5, pills);
        auto* badges = new QHBoxLayout;
        badges->setSpacing(10);
        badges->addWidget(new IconBadge(QStringLiteral("cpu"), Palette::blue(), 20));
        badges->addWidget(new IconBadge(QStringLiteral("memorychip"), Palette::purple(), 34));
        badges->addWidget(new IconBadge(QStringLiteral("fanblades"), Palette::orange(), 36));
        // A name that is not in the symbol set, to show that a badge still draws something for it.
        badges->addWidget(new IconBadge(QStringLiteral("no.such.symbol"), Palette::red(), 34));
        badges->addStretch(1);
        // The pills now hold place 5 and the stretch place 6, so the badges go in between and the
        // stretch stays last.
        static_cast<QVBoxLayout*>(holder->layout())->insertLayout(6, badges);
        return holder;
    });

    // The figure in the rounded design, and in the monospaced one under the terminal theme;
    // a figure too wide for its column shrinks before it is cut.
    ThemeSource prefs;
    // One ThemeSource serves both rounds. It is declared outside the loop and shoot deletes its
    // widgets before returning, so it outlives the figures built on it.
    for (AppTheme theme : {AppTheme::system, AppTheme::terminal}) {
        prefs.setTheme(theme);
        gallery.shoot("big-stat-" + std::string(rawValue(theme)), {300, 170}, [&] {
            auto* stat =
                new BigStat(prefs, QStringLiteral("Memory used"), QStringLiteral("12.4 GB"),
                            QStringLiteral("of 16 GB"), Palette::purple());
            auto* tight =
                new BigStat(prefs, QStringLiteral("Network in"),
                            QStringLiteral("1,234,567,890.5 KB/s"), std::nullopt, Palette::teal());
            // Well under the 268 that the column leaves in a 300 wide picture (16 off each side),
            // so the long figure has to shrink while the one above keeps its room.
            tight->setMaximumWidth(160);
            return column({stat, tight});
        });
    }
}

GALLERY_SECTION(bars) {
    gallery.shoot("bars", {340, 200}, [] {
        // The bars cover the ends of the range. With margins of 20 the bar is about 300 wide, so
        // 0.002 would come to 0.6 of a unit, less than one pixel at 1x, and 1.7 lies past a full
        // bar.
        auto* empty = new UsageBar(0, Palette::blue(), 6);
        auto* sliver = new UsageBar(0.002, Palette::blue(), 6);
        auto* half = new UsageBar(0.5, Palette::amber(), 6);
        auto* over = new UsageBar(1.7, Palette::purple(), 8);
        // The shares add up to 0.65, so 0.35 of the bar belongs to no segment and the picture
        // shows how the rest looks.
        auto* segments = new SegmentBar({{QStringLiteral("App"), 0.35, Palette::purple()},
                                         {QStringLiteral("Wired"), 0.2, Palette::blue()},
                                         {QStringLiteral("Compressed"), 0.1, Palette::amber()}},
                                        10);
        auto* spark =
            new Sparkline({0.1, 0.3, 0.25, 0.6, 0.4, 0.8, 0.5, 0.55, 0.2, 0.35}, Palette::blue());
        spark->setFixedHeight(40);
        // All values are zero, so the line has no spread and no maximum to scale by, the case
        // where a plain division would fail.
        auto* flat = new Sparkline({0, 0, 0, 0}, Palette::green());
        flat->setFixedHeight(20);
        return column({empty, sliver, half, over, segments, spark, flat}, 20, 10);
    });
}

GALLERY_SECTION(buttons) {
    // Gradient buttons (with an icon, without, busy) and action tiles: with a shortcut hint,
    // live, hovered, and cut to one line.
    gallery.shoot("buttons", {420, 370}, [] {
        // Built by hand and not with column(), which takes only widgets, while the first line here
        // is a layout of its own.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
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
        // Busy is a state set after construction; the button keeps its text and icon arguments
        // like the first one.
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
        auto* hovered =
            new ActionTile(QStringLiteral("Developer"), QStringLiteral("3 servers running"),
                           QStringLiteral("hammer"), Palette::indigo(), QStringLiteral("Ctrl+9"));
        // The tile gets its enter event before it joins the layout, which works because the event
        // goes to the widget itself and not through a window.
        hover(hovered);
        layout->addWidget(hovered);
        // Both texts are too long for a tile in a 420 wide picture, and the shortcut hint takes
        // some of the room as well.
        layout->addWidget(
            new ActionTile(QStringLiteral("A very long title that cannot fit on the tile at all"),
                           QStringLiteral("and a subtitle that also runs on and on without end"),
                           QStringLiteral("hammer"), Palette::indigo(), QStringLiteral("Ctrl+4")));
        layout->addStretch(1);
        return holder;
    });
}

GALLERY_SECTION(marks) {
    gallery.shoot("marks", {420, 130}, [] {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        // Aligned to the top, each mark keeps its own size; without an alignment the layout could
        // stretch it to the height of the row.
        row->addWidget(new BrandMark(12), 0, Qt::AlignTop);
        row->addWidget(new BrandMark(26), 0, Qt::AlignTop);
        row->addWidget(new BrandMark(64), 0, Qt::AlignTop);
        auto* dial = new GaugeMark(6, 0.5);
        dial->setFixedSize(90, 60);
        // The gauge is painted white, so it needs a coloured ground to be seen in the light
        // picture. The widget fills itself from its palette's Window colour, which is why both
        // this flag and the palette below are needed.
        dial->setAutoFillBackground(true);
        QPalette p = dial->palette();
        p.setColor(QPalette::Window, Palette::blue());
        // palette() gave a copy, so the changed colour has no effect until it is set back.
        dial->setPalette(p);
        row->addWidget(dial, 0, Qt::AlignTop);
        // The first icon view has no app to look up and shows the general icon; the second takes
        // its icon from a desktop file among the test fixtures.
        row->addWidget(new AppIconView(std::nullopt, 32), 0, Qt::AlignTop);
        row->addWidget(
            new AppIconView(QStringLiteral(VELLICOR_FIXTURES "/kit/terminal.desktop"), 32), 0,
            Qt::AlignTop);
        row->addStretch(1);
        return holder;
    });

    // The gauge at the start, the middle and the end of its track, white on black.
    for (double dpr : ratios)
        for (double value : {0.0, 0.5, 1.0}) {
            // The image is sized in device pixels and then told its ratio, so the painter works in
            // the same 100 by 100 units each time: at ratio 2 it has 200 by 200 pixels. save()
            // also reads the ratio for the file name.
            QImage image((QSizeF(100, 100) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::black);
            QPainter painter(&image);
            paintGauge(painter, QRectF(0, 0, 100, 100), 10, value);
            // Ends the painting before save() reads the image.
            painter.end();
            gallery.save(image, "gauge-" + std::to_string(int(value * 100)));
        }

    // Drawn in the dark appearance only, at both default ratios.
    gallery.shoot("hero-mint", {900, 168}, [] { return new HeroBackground(Palette::mint()); },
                  {Appearance::dark});
}

GALLERY_SECTION(icons) {
    // The executable icon the kit draws itself when the icon theme has none, at the sizes the
    // lists use, beside the theme's.
    gallery.shoot("app-icons-theme", {200, 64}, [] {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(12, 12, 12, 12);
        for (double side : {16.0, 20.0, 32.0})
            row->addWidget(new AppIconView(std::nullopt, side), 0, Qt::AlignVCenter);
        row->addStretch(1);
        return holder;
    });
    // The icon theme settings belong to the whole process, so they are kept here and put back at
    // the end; otherwise sections drawn later would lose their theme icons.
    const QStringList paths = QIcon::themeSearchPaths(),
                      fallbackPaths = QIcon::fallbackSearchPaths();
    const QString name = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    // The search paths, the fallback paths and both theme names are all replaced, because Qt tries
    // the fallbacks when the theme has no match and could still find an icon there.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    // The same widgets and sizes as the picture above, so the two differ only in where the icon
    // comes from.
    gallery.shoot("app-icons-drawn", {200, 64}, [] {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(12, 12, 12, 12);
        for (double side : {16.0, 20.0, 32.0})
            row->addWidget(new AppIconView(std::nullopt, side), 0, Qt::AlignVCenter);
        row->addStretch(1);
        return holder;
    });
    // Both pictures are finished by now, since shoot draws before it returns.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackSearchPaths(fallbackPaths);
    QIcon::setThemeName(name);
    QIcon::setFallbackThemeName(fallback);
}

GALLERY_SECTION(charts) {
    // A series reads its value from a point through a function that returns an optional, so a
    // chart can tell a missing value from zero. The cpu field is a plain number and has to be
    // wrapped.
    const std::vector<ChartSeries> cpu{{QStringLiteral("CPU"), Palette::blue(),
                                        [](const MetricPoint& p) { return std::optional(p.cpu); }}};
    const std::vector<ChartSeries> network{
        {QStringLiteral("In"), Palette::teal(),
         [](const MetricPoint& p) { return std::optional(p.netIn); }},
        {QStringLiteral("Out"), Palette::pink(),
         [](const MetricPoint& p) { return std::optional(p.netOut); }}};
    // cpuTemp is optional already, so its gaps pass straight through. Memory is a fraction and is
    // multiplied by 100 to share the scale: 0.62 is drawn at 62 beside temperatures from 45 to 65.
    const std::vector<ChartSeries> temperature{
        {QStringLiteral("CPU"), Palette::orange(), [](const MetricPoint& p) { return p.cpuTemp; }},
        {QStringLiteral("Memory"), Palette::purple(),
         [](const MetricPoint& p) { return std::optional(p.memory * 100); }}};
    const auto points = samplePoints(60);

    gallery.shoot("chart-cpu", {420, 150},
                  [&] { return column({new LiveChart(points, cpu, 1.0, 120, true)}, 12); });
    // Selections: the label stands above each chart's plot, over the caption above it; the
    // network areas stack, in over out; the temperature has no value at the selected point,
    // and at the right end the label is moved left to stay within the plot.
    gallery.shoot("chart-selected", {420, 440}, [&] {
        // Has no fixed top value, unlike the other charts here, since a byte rate has no natural
        // limit; the formatter turns the raw rates into readable text.
        auto* chart = new LiveChart(points, network, std::nullopt, 120, false, bytesPerSecond);
        chart->setSelected(points[20].date);
        auto* quiet = new LiveChart(points, temperature, 100.0, 60, false,
                                    [](double v) { return QString::asprintf("%.0f°", v); });
        // Point 3 is one that samplePoints leaves without a temperature, while memory does have a
        // value there: about 62.7, which the formatter writes as 63°.
        quiet->setSelected(points[3].date);
        auto* edge = new LiveChart(points, cpu, 1.0, 60, false);
        edge->setSelected(points.back().date);
        // The spacing is 28 and not the usual 12, because the label of a selected point stands
        // above its plot and needs room under the caption.
        return column({new CapsLabel(QStringLiteral("network")), chart,
                       new CapsLabel(QStringLiteral("temperature")), quiet,
                       new CapsLabel(QStringLiteral("cpu")), edge},
                      12, 28);
    });
}

GALLERY_SECTION(symbols) {
    QStringList names = symbolNames();
    names << QStringLiteral("no.such.symbol"); // the neutral glyph
    const int columns = 10, cell = 34;
    // Rounds up, so a last row that is partly filled still gets its height: 41 names give (41 + 9)
    // / 10 = 5 rows, and 40 give 4.
    const int rows = int((names.size() + columns - 1) / columns);
    for (Appearance a : appearances)
        for (double dpr : ratios) {
            // The sheet is measured in units of 34 a cell and multiplied by the ratio for its
            // pixels; with the ratio set on the image, the drawing below is the same for both
            // sizes.
            QImage image((QSizeF(columns * cell, rows * cell) * dpr).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(appearancePalette(a).color(QPalette::Window));
            QPainter painter(&image);
            for (int i = 0; i < names.size(); ++i) {
                // The remainder picks the column and the whole division the row: name 23 goes to
                // column 3 of row 2, at x 102 and y 68.
                const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
                // The colour comes from the same palette as the background, so the symbols stand
                // out in both light and dark.
                paintSymbol(painter, names[i], box, 20, primaryColor(appearancePalette(a)));
            }
            painter.end();
            gallery.save(image, std::string("symbols-") + appearanceName(a));
        }
}
