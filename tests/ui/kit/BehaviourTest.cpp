// How the kit's components behave: clicks, hover, press, busy, theme changes, the symbol
// table, the fonts and the icon lookup.

#include "support/Render.h"
#include "support/SpinUntil.h"
#include "ui/kit/ActionTile.h"
#include "ui/kit/AppIcon.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/BrandMark.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/GradientButton.h"
#include "ui/kit/HoverCardModifier.h"
#include "ui/kit/HoverRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/PageHeader.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/SurfaceEffect.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeSource.h"
#include "ui/kit/ThemedBackground.h"
#include "ui/kit/UsageBar.h"

#include <QAccessible>
#include <QFocusFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// Shows a widget without putting a window on the display, so that it is laid out and counts as
// visible. Running the pending events once settles its geometry before a test reads it or clicks
// at fixed points.
void showOffscreen(QWidget& w, QSize size) {
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    QApplication::processEvents();
}

// Every symbol name the app's pages, menus and settings use.
const char* const usedSymbols[] = {
    "arrow.clockwise",
    "arrow.left.arrow.right",
    "arrow.up.arrow.down",
    "battery.100",
    "battery.25percent",
    "bell.badge",
    "bolt.batteryblock",
    "bolt.fill",
    "chart.bar.fill",
    "checkmark.circle.fill",
    "checkmark.seal.fill",
    "chevron.down",
    "chevron.right",
    "clock",
    "clock.arrow.circlepath",
    "cpu",
    "doc.on.doc.fill",
    "drop.triangle.fill",
    "ellipsis.circle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "externaldrive.fill",
    "fanblades",
    "fanblades.fill",
    "flame.fill",
    "folder",
    "folder.badge.gearshape",
    "folder.fill",
    "gauge.with.dots.needle.67percent",
    "gearshape",
    "gearshape.2.fill",
    "gearshape.fill",
    "hammer",
    "hammer.fill",
    "info.circle",
    "internaldrive",
    "internaldrive.fill",
    "leaf.fill",
    "list.number",
    "macwindow",
    "magnifyingglass",
    "memorychip",
    "menubar.rectangle",
    "minus.circle",
    "mug.fill",
    "network",
    "point.3.connected.trianglepath.dotted",
    "powerplug",
    "scope",
    "server.rack",
    "shippingbox.fill",
    "sparkles",
    "square.and.arrow.down.fill",
    "square.grid.2x2",
    "square.grid.3x3.fill",
    "square.stack.3d.down.right.fill",
    "square.stack.3d.up",
    "square.stack.3d.up.fill",
    "square.stack.3d.up.slash",
    "stethoscope",
    "terminal",
    "thermometer.medium",
    "thermometer.sun.fill",
    "thermometer.variable.and.figure",
    "wrench.and.screwdriver.fill",
    "xmark.circle",
    "xmark.circle.fill",
};

// The share of pixels of a symbol drawn in white on clear.
QImage drawSymbol(const QString& name) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Starting clear lets alpha alone tell drawn pixels from untouched ones, which is what
    // inkedPixels relies on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintSymbol(painter, name, QRectF(0, 0, 40, 40), 32, Qt::white);
    return image;
}

// Counts the pixels that are more than half opaque, so the faint edges of antialiased strokes do
// not pass for a drawing.
int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

TEST(Symbols, EveryUsedNameHasADrawingAndOthersAGlyph) {
    for (const char* name : usedSymbols) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(hasSymbol(symbol)) << name;
        // The canvas has 1600 pixels, so a symbol must ink more than 2.5% of it; a table entry
        // with an empty path would fail here although hasSymbol finds it.
        EXPECT_GT(inkedPixels(drawSymbol(symbol)), 40) << name << " draws nothing";
    }
    // The loop above shows that each used name is in the table. Equal counts then rule out extra
    // entries, as long as neither list repeats a name, so adding or dropping a symbol means
    // changing both lists.
    EXPECT_EQ(symbolNames().size(), qsizetype(std::size(usedSymbols)));
    EXPECT_FALSE(hasSymbol(QStringLiteral("no.such.symbol")));
    const QImage glyph = drawSymbol(QStringLiteral("no.such.symbol"));
    EXPECT_GT(inkedPixels(glyph), 40); // a neutral glyph, not a hole
    EXPECT_NE(glyph, drawSymbol(QStringLiteral("cpu")));
}

TEST(Fonts, OneSansFamilyWithTabularDigitsAndAMonospacedOne) {
    const QFont font = kitFont(13);
    // QFontInfo tells which face was really matched, not which was asked for, so this fails when
    // the kit's font is not registered.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter Tabular"));
    // Each sampled digit must be as wide as an 8. With equal widths, a live figure that goes from
    // 11 to 48 keeps its place.
    for (const char* digit : {"0", "1", "4", "7"})
        EXPECT_DOUBLE_EQ(textWidth(font, QString::fromLatin1(digit)),
                         textWidth(font, QStringLiteral("8")));
    EXPECT_EQ(QFontInfo(kitFont(13, QFont::Bold, FontDesign::monospaced)).family(), monoFamily());
    EXPECT_TRUE(QFontInfo(kitFont(13, QFont::Bold, FontDesign::monospaced)).fixedPitch());
    // Points are logical pixels: a 13-point line is about 16 pixels high.
    EXPECT_NEAR(QFontInfo(font).pixelSize(), 13, 1);
}

TEST(AppIcons, DesktopEntryIconIsTheMainGroupsIconKey) {
    struct Case {
        const char* entry;
        std::optional<QString> icon;
    };
    // In turn: a plain key; CRLF line ends with blanks around the key and value; a translated key,
    // which does not stand in for the plain one; a key in another group before the main one; an
    // empty value, which counts as none; and a key before any group header.
    const Case cases[] = {
        {"[Desktop Entry]\nName=A\nIcon=firefox\n", QStringLiteral("firefox")},
        {"[Desktop Entry]\r\nIcon = /opt/app/icon.png \r\n", QStringLiteral("/opt/app/icon.png")},
        {"[Desktop Entry]\nIcon[de]=nein\nName=A\n", std::nullopt},
        {"[Desktop Action New]\nIcon=action\n[Desktop Entry]\nName=A\n", std::nullopt},
        {"# comment\n[Desktop Entry]\nIcon=\n", std::nullopt},
        {"Icon=outside-any-group\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopEntryIcon(c.entry), c.icon) << c.entry;
}

TEST(AppIcons, EachPathIsLookedUpOncePerRun) {
    int lookups = 0;
    // The lookup is passed in, so the test can count its calls. It ignores the path, so none of
    // the paths below has to exist.
    IconCache cache([&](const QString&) {
        ++lookups;
        return executableIcon();
    });
    cache.icon(QStringLiteral("/usr/bin/vim"));
    cache.icon(QStringLiteral("/usr/bin/vim"));
    // The second request for the same path is answered from the cache.
    EXPECT_EQ(lookups, 1);
    // Two spellings of one folder are two entries.
    cache.icon(QStringLiteral("/opt/App"));
    cache.icon(QStringLiteral("/opt/App/"));
    // Keys are compared as spelled, without trimming the trailing slash: the two folder spellings
    // take the count from 1 to 3, and the cache holds vim, App and App/.
    EXPECT_EQ(lookups, 3);
    EXPECT_EQ(cache.size(), 3u);

    EXPECT_FALSE(appIcon(std::nullopt).isNull()); // the generic executable icon
    EXPECT_FALSE(appIcon(QStringLiteral(VELLICOR_FIXTURES "/kit/terminal.desktop")).isNull());
    EXPECT_FALSE(appIcon(QStringLiteral("/no/such/file")).isNull());
}

TEST(AppIcons, AlwaysAnImageEvenWithoutAnIconTheme) {
    // A bare machine: no theme folders and no theme that knows an executable icon.
    struct Themes {
        // These settings belong to the whole process. The members copy them when `saved` is made,
        // and the destructor puts them back on every way out, including the early return of a
        // failed ASSERT, so later tests see the real theme.
        QStringList paths = QIcon::themeSearchPaths(), fallbackPaths = QIcon::fallbackSearchPaths();
        QString name = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
        ~Themes() {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setFallbackSearchPaths(fallbackPaths);
            QIcon::setThemeName(name);
            QIcon::setFallbackThemeName(fallback);
        }
    } saved;
    // This must come after `saved` is built, or the emptied settings would be the ones restored.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));

    // The icons are asked for only now, with the theme already emptied, so they have to come from
    // what the program itself can draw: one without a path, one for a missing file and one for a
    // desktop entry.
    const QIcon icons[] = {appIcon(std::nullopt), fileIcon(QStringLiteral("/no/such/file")),
                           fileIcon(QStringLiteral(VELLICOR_FIXTURES "/kit/terminal.desktop"))};
    for (const QIcon& icon : icons) {
        ASSERT_FALSE(icon.isNull());
        for (int side : {16, 64}) {
            const QImage image = icon.pixmap(side, side).toImage();
            // QIcon may hand back a smaller pixmap than asked for, so the size is checked. It is
            // an ASSERT because the pixel reads below would otherwise fall outside a smaller
            // image.
            ASSERT_EQ(image.size(), QSize(side, side));
            // Something is drawn: opaque in the middle, clear in the corner.
            EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << side;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
        }
    }
}

TEST(AppIcons, DrawnAtExactlyTheSizeAskedWhateverTheImage) {
    // The source is larger than the target at both ratios (20 and 40 device pixels), so an icon
    // drawn at its natural size would spill over the edges probed below.
    QImage big(96, 96, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::red);
    const QIcon icon(QPixmap::fromImage(big));
    for (double dpr : {1.0, 2.0}) {
        QImage canvas((QSizeF(40, 40) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(dpr);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintIcon(painter, icon, QRectF(10, 10, 20, 20));
        painter.end();
        // The icon spans 10 to 30 on both axes, and the probes lie half a point to either side of
        // its edges. At ratio 2, x 9.5 reads device column 19, the last clear one, and 10.5 reads
        // column 21; at ratio 1 they truncate to columns 9 and 10.
        EXPECT_EQ(qAlpha(pixel(canvas, {9.5, 20}).rgba()), 0);
        EXPECT_EQ(pixel(canvas, {10.5, 20}), QColor(Qt::red));
        EXPECT_EQ(pixel(canvas, {29.5, 29.5}), QColor(Qt::red));
        EXPECT_EQ(qAlpha(pixel(canvas, {30.5, 20}).rgba()), 0);
    }
}

TEST(BrandIcon, OffersEverySizeAndDrawsTheSameMarkAsTheImage) {
    const QIcon icon = brandIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 8);
    // The last size listed must be the 512 one, so the order of the list is checked along with its
    // length.
    EXPECT_EQ(icon.availableSizes().back(), QSize(512, 512));
    for (int pixels : {16, 48}) {
        // Image equality compares the format as well as the pixels, so the pixmap's image is first
        // brought to the premultiplied format.
        const QImage drawn = icon.pixmap(pixels, pixels)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, brandIconImage(pixels)) << pixels;
    }
}

TEST(HoverRow, ClickAnywhereRunsTheActionOnceAndNoActionIsInert) {
    int runs = 0;
    // The counter is declared before the row, so it outlives the callback that refers to it.
    HoverRow row([&] { ++runs; });
    row.contentLayout()->addWidget(new KitLabel(QStringLiteral("Safari"), kitFont(12.5)));
    row.contentLayout()->addStretch(1);
    showOffscreen(row, {300, 30});
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(2, 2));    // in the padding
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, 15)); // the empty middle
    // Two clicks make exactly two runs, so neither the label nor the stretch swallows a click, and
    // no click is counted once for the press and again for the release.
    EXPECT_EQ(runs, 2);

    // Without an action a click must simply do nothing, yet the row still tracks the pointer.
    HoverRow inert;
    showOffscreen(inert, {300, 30});
    QTest::mouseClick(&inert, Qt::LeftButton, {}, QPoint(10, 10));
    // The real pointer is not over the widget, so enter and leave are sent by hand. The state is
    // read straight after each one, so hovering() has to change within the event and not after an
    // animation.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&inert, &enter);
    EXPECT_TRUE(inert.hovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&inert, &leave);
    EXPECT_FALSE(inert.hovering());
}

TEST(GradientButton, BusyShowsTheSpinnerAndTakesNoClicks) {
    GradientButton button(QStringLiteral("Run"), QStringLiteral("stethoscope"),
                          Palette::brandGradient());
    GradientButton plain(QStringLiteral("Run"), std::nullopt, Palette::brandGradient());
    EXPECT_EQ(plain.sizeHint().height(), 32);
    // A title alone takes its text width plus 28 in all, rounded up after the sum so that the text
    // is not cut: a title 24.3 wide would give 53.
    EXPECT_EQ(plain.sizeHint().width(),
              int(std::ceil(textWidth(kitFont(13, QFont::DemiBold), QStringLiteral("Run")) + 28)));
    EXPECT_GT(button.sizeHint().width(), plain.sizeHint().width());

    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    showOffscreen(button, button.sizeHint());
    button.setBusy(true);
    // The same click is made at the same point while busy and afterwards, so only the busy state
    // can explain the difference in the count.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 16));
    EXPECT_EQ(clicks, 0);
    button.setBusy(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 16));
    EXPECT_EQ(clicks, 1);
    // An "&" in a title is text, never a keyboard shortcut.
    GradientButton docker(QStringLiteral("Docker & Homebrew"), std::nullopt,
                          Palette::brandGradient());
    ActionTile tile(QStringLiteral("Docker & Homebrew"), QStringLiteral("x"),
                    QStringLiteral("hammer"), Palette::indigo());
    // Qt buttons make an Alt shortcut out of a single "&" in their text, so an empty shortcut
    // shows that both classes escape it.
    EXPECT_TRUE(docker.shortcut().isEmpty());
    EXPECT_TRUE(tile.shortcut().isEmpty());
    // Its glow is the brand's mint whatever the gradient.
    GradientButton red(QStringLiteral("Stop"), std::nullopt,
                       KitGradient{{{0, QColor(Qt::red)}, {1, QColor(Qt::darkRed)}}});
    auto* effect = qobject_cast<SurfaceEffect*>(red.graphicsEffect());
    // A missing effect or one of another type gives null here, and the ASSERT stops the test
    // before it is used.
    ASSERT_NE(effect, nullptr);
    // rgb() leaves the alpha out, so only the hue of the glow is fixed, not its strength.
    EXPECT_EQ(effect->shadowColor().rgb(), Palette::mint().rgb());
}

// Holds the button down between two waits, so that the pressed state can be seen for as long as
// the scale needs to arrive.
TEST(PressableStyle, ShrinksWhilePressedAndComesBack) {
    ActionTile tile(QStringLiteral("Cleanup"), QStringLiteral("4 GB"), QStringLiteral("sparkles"),
                    Palette::cyan());
    int clicks = 0;
    QObject::connect(&tile, &QAbstractButton::clicked, [&] { ++clicks; });
    showOffscreen(tile, {320, 60});
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(3, 3)); // in the padding
    auto* effect = qobject_cast<SurfaceEffect*>(tile.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // qWaitFor runs the event loop until the condition holds or its time is up. The exact
    // comparison demands that the scale lands on the same double as 0.97, not merely close to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return effect->scale() == 0.97; }));
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return effect->scale() == 1; }));
    // A graphics effect changes only how the widget is drawn, so a release at the point of the
    // press still counts as one click although the tile looks smaller.
    EXPECT_EQ(clicks, 1);
}

TEST(ActionTile, LiveTileKeepsItsTintWhileTheIconFollowsThePointer) {
    ActionTile tile(QStringLiteral("Cleanup"), QStringLiteral("4 GB"), QStringLiteral("sparkles"),
                    Palette::cyan(), std::nullopt, true);
    // Taken before any pointer event, as the picture to compare with once the hover has come and
    // gone.
    const QImage resting = render(tile, {320, 60}, 1, Appearance::light);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&tile, &enter);
    // The hover has to be complete before the pointer leaves; otherwise the wait for 0 could
    // succeed at once, with nothing ever having moved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.hoverProgress() == 1; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.hoverProgress() == 0; }));
    const QImage after = render(tile, {320, 60}, 1, Appearance::light);
    // The tinted fill in the empty middle of the tile is the same before and after.
    EXPECT_EQ(pixel(after, {250, 30}), pixel(resting, {250, 30}));
    // The equality above would also hold for a tile that fills nothing, since render paints the
    // window colour first. This makes sure that there is a tint: at least one channel must be more
    // than 2 away from that colour.
    EXPECT_FALSE(near(pixel(after, {250, 30}),
                      appearancePalette(Appearance::light).color(QPalette::Window), 2));
}

// Compares the two ends of the hover, progress 0 and 1, as plain values. No widget is shown, so no
// events or waiting are involved.
TEST(HoverCard, TintStaysWhileBorderShadowAndLiftFollowTheHover) {
    const QPalette light = appearancePalette(Appearance::light);
    const HoverCardLook tintedRest = hoverCardLook(0, Palette::purple(), light);
    const HoverCardLook tintedHover = hoverCardLook(1, Palette::purple(), light);
    EXPECT_EQ(tintedRest.fill, tintedHover.fill);
    // At rest the border is fully clear and shadow and lift are zero; each must be above zero on
    // hover. The tests fix the direction of the change, not the amounts.
    EXPECT_EQ(tintedRest.border.alpha(), 0);
    EXPECT_GT(tintedHover.border.alpha(), 0);
    EXPECT_EQ(tintedRest.shadowRadius, 0);
    EXPECT_GT(tintedHover.shadowRadius, 0);
    EXPECT_EQ(tintedRest.lift, 0);
    EXPECT_GT(tintedHover.lift, 0);
    // Untinted, the fill follows the hover too.
    EXPECT_EQ(hoverCardLook(0, std::nullopt, light).fill, Palette::cardFill(light));
    EXPECT_NE(hoverCardLook(1, std::nullopt, light).fill, Palette::cardFill(light));
}

TEST(BigStat, FigureFaceFollowsTheThemeAndShrinksBeforeItIsCut) {
    ThemeSource prefs;
    BigStat stat(prefs, QStringLiteral("Memory"), QStringLiteral("12.4 GB"), std::nullopt,
                 Palette::purple());
    EXPECT_EQ(stat.figure()->figureFont().family(), sansFamily());
    // isVisibleTo asks whether the view would show if its parent did. isVisible would be false for
    // any child here, as the stat itself is not shown yet.
    EXPECT_FALSE(stat.detailView()->isVisibleTo(&stat)); // no detail, no empty line
    for (AppTheme mono : {AppTheme::terminal, AppTheme::amber}) {
        // The faces are read right after each change with no events run, so the stat must follow
        // the theme source at once. Going back to midnight inside the loop makes each monospaced
        // theme start from the sans face.
        prefs.setTheme(mono);
        EXPECT_EQ(stat.figure()->figureFont().family(), monoFamily());
        prefs.setTheme(AppTheme::midnight);
        EXPECT_EQ(stat.figure()->figureFont().family(), sansFamily());
    }
    // This text is far too long for a width of 120, so the figure reaches the limit of its
    // shrinking.
    stat.setValue(QStringLiteral("1,234,567,890.5 KB/s"));
    showOffscreen(stat, {120, 80});
    const double natural = stat.figure()->figureFont().pointSizeF();
    // The size stops at 0.7 of the natural one and does not go on until the text fits: a 20-point
    // figure would stop at 14.
    EXPECT_NEAR(stat.figure()->fittedPointSize(), natural * 0.7, 1e-9);
    showOffscreen(stat, {800, 80});
    // Given room again, the same text returns to its natural size, so the fit is worked out from
    // the current width and not from the last result.
    EXPECT_DOUBLE_EQ(stat.figure()->fittedPointSize(), natural);
}

TEST(BigStat, ARollRepaintsOnlyItsFiguresTextAndEndsOnTheNewOne) {
    RollingFigure figure;
    const QFont font = kitFont(22, QFont::Bold, FontDesign::rounded);
    figure.setFigureFont(font);
    figure.setText(QStringLiteral("30%"));
    figure.resize(300, figure.sizeHint().height());
    figure.show();
    // The figure is really shown, and its first full paint is done, before the recorder is
    // installed. That paint covers the whole width of 300 and would break the limit checked below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&figure));
    QApplication::processEvents();
    struct Recorder : QObject {
        std::vector<QRect> painted;
        // Notes the bounding box of what each paint event asks for. Returning false lets the event
        // go on to the figure, which still paints.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
            return false;
        }
    } recorder;
    figure.installEventFilter(&recorder);

    figure.setText(QStringLiteral("31%"));
    // The roll must start within setText. If it did not, the wait below would end at once and
    // nothing would have been recorded.
    ASSERT_TRUE(figure.rolling());
    ASSERT_TRUE(spinUntil([&] { return !figure.rolling(); }));
    // Delivers a repaint that the end of the roll may have left posted, so it is measured too.
    QApplication::processEvents();
    ASSERT_GE(recorder.painted.size(), 3u) << "it rolls in frames";
    // The old and new texts may both be in view during the roll, so the wider one sets the limit.
    // At a width of 40.2, no painted area may reach past column 43 (41 plus 2), out of 300.
    const double wide =
        std::max(textWidth(font, QStringLiteral("30%")), textWidth(font, QStringLiteral("31%")));
    for (const QRect& area : recorder.painted) {
        EXPECT_LE(area.right(), int(std::ceil(wide)) + 2) << "the clear rest of the line stays";
        EXPECT_EQ(area.height(), figure.height());
    }
    EXPECT_EQ(figure.text(), QStringLiteral("31%"));
}

TEST(Labels, CapsLabelAndLineLimits) {
    CapsLabel caption(QStringLiteral("memory"));
    EXPECT_EQ(caption.shownText(), QStringLiteral("MEMORY"));
    CapsLabel zero(QStringLiteral("memory"), 0);
    // Zero is a count and not the absence of one, so the label must make room for it.
    EXPECT_GT(zero.sizeHint().width(), caption.sizeHint().width() + 6); // the "0" capsule

    // Each of the 400 letters becomes "word ", giving 2000 characters, far more than two lines can
    // hold at a width of 200.
    KitLabel two(QString(400, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")),
                 kitFont(12.5), LabelStyle::secondary);
    two.setMaximumLines(2);
    // The height is that of the allowed lines, cut down to a whole number: a line height of 15.25
    // would give 30.
    EXPECT_EQ(two.heightForWidth(200), int(2 * lineHeight(kitFont(12.5))));
    // Markup is shown as text, never read.
    KitLabel markup(QStringLiteral("<b>x</b> & y"), kitFont(12));
    // The hint is as wide as the literal characters, tags and "&" included; text read as markup
    // would come out narrower.
    EXPECT_EQ(markup.sizeHint().width(),
              int(std::ceil(textWidth(kitFont(12), QStringLiteral("<b>x</b> & y")))));
}

TEST(Layout, PanelWithoutTitleAndHeaderTrailingAtTheRightEnd) {
    Panel plain;
    // A panel without a title has no header row at all, rather than an empty one that would take
    // up space.
    EXPECT_EQ(plain.headerRow(), nullptr);
    Panel titled(QStringLiteral("Cores"), std::nullopt, Palette::blue());
    ASSERT_NE(titled.headerRow(), nullptr);
    // findChildren looks at every depth, so a hidden or nested badge would be counted as well.
    EXPECT_EQ(titled.headerRow()->findChildren<QWidget*>().size(), 1); // the title, no badge

    PageHeader header(QStringLiteral("CPU"), std::nullopt, QStringLiteral("cpu"), Palette::blue());
    auto* trailing =
        new GradientButton(QStringLiteral("Go"), std::nullopt, Palette::brandGradient());
    header.addTrailing(trailing);
    showOffscreen(header, {600, 40});
    // QRect's right() is the last column inside the rectangle, so a row 600 wide ends at 599.
    EXPECT_EQ(trailing->geometry().right(), 599);
}

TEST(Layout, AGradientButtonTakesTheWidthOfANewTitle) {
    PageHeader header(QStringLiteral("Dev Cleanup"), std::nullopt, QStringLiteral("sparkles"),
                      Palette::mint());
    auto* button =
        new GradientButton(QStringLiteral("Clean 0 B"), std::nullopt, Palette::brandGradient());
    header.addTrailing(button);
    showOffscreen(header, {600, 40});
    const int narrow = button->width();
    button->setTitle(QStringLiteral("Clean 12.5 GB & more"));
    // A new title only asks for a new layout; the row gives the button its new width when the
    // events run.
    QApplication::processEvents();
    EXPECT_GT(button->width(), narrow);
    // The right edge stays put, so the extra width is taken on the left.
    EXPECT_EQ(button->geometry().right(), 599) << "still at the row's end";
    // text() holds the doubled form that Qt draws as a single "&"; the plain title would have
    // become a shortcut.
    EXPECT_EQ(button->text(), QStringLiteral("Clean 12.5 GB && more")) << "no shortcut marker";
}

TEST(Layout, SpacersKeepTheRowSpacingOnBothSides) {
    // The page header: 12 on each side of its spacer of at least 8, so at least 32 between
    // the titles and the trailing controls, however narrow the row.
    PageHeader header(QStringLiteral("Memory"), std::nullopt, QStringLiteral("memorychip"),
                      Palette::purple());
    auto* trailing =
        new GradientButton(QStringLiteral("Go"), std::nullopt, Palette::brandGradient());
    header.addTrailing(trailing);
    // Once at the width the header asks for and once 30 below it, where something has to give way,
    // and it must not be the gap.
    for (int squeeze : {0, 30}) {
        showOffscreen(header, {header.sizeHint().width() - squeeze, 40});
        const QRect title = header.titleView()->geometry();
        // right() + 1 is the first column after the title: a title ending at column 99 and a
        // button starting at 132 leave exactly 32.
        EXPECT_GE(trailing->geometry().left() - (title.right() + 1), 32) << squeeze;
    }

    // The action tile: 11 on each side of its spacer of at least 4, so a title cut short ends
    // at least 26 before the shortcut hint. Measured on the drawn tile, column by column.
    ActionTile tile(QStringLiteral("A very long title that cannot fit on the tile at all"),
                    QStringLiteral("x"), QStringLiteral("hammer"), Palette::indigo(),
                    QStringLiteral("Ctrl+4"));
    const QImage image = render(tile, {320, 60}, 2, Appearance::light);
    // The reference colour is read at y 3, above the band from 12 to 48 that is scanned, so no
    // text can be in it.
    const QColor fill = pixel(image, {160, 3});
    std::vector<bool> inked;
    // The scan starts at 60 to leave out the symbol, so the first ink it meets is the title's.
    // Half-point steps match the pixels of the image at ratio 2 and make 496 columns.
    for (double x = 60; x < 308; x += 0.5) {
        // A column is inked when at least one of its 72 samples differs from the fill by more than
        // 40 in some channel, so faint edges and slight shading count as blank.
        bool ink = false;
        for (double y = 12; y < 48; y += 0.5)
            ink = ink || !near(pixel(image, {x, y}), fill, 40);
        inked.push_back(ink);
    }
    // Between the first ink (the title) and the last (the hint), the widest blank run is the
    // gap: the title's own letter and word gaps are far narrower.
    const auto first = std::find(inked.begin(), inked.end(), true);
    // base() of the reverse iterator points one past the last inked column, so first to last
    // covers just the stretch between the two texts, ends included.
    const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
    // If nothing is inked, first is the end and last the beginning, and the test stops here.
    ASSERT_LT(first, last);
    std::size_t widest = 0, run = 0;
    for (auto it = first; it != last; ++it) {
        // Ink resets the run and a blank lengthens it: ink, blank, blank, ink, blank, ink gives 0,
        // 1, 2, 0, 1, 0, so the widest is 2.
        run = *it ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    // A column is half a point, so at least 52 blank ones in a row are needed.
    EXPECT_GE(widest * 0.5, 26);
}

TEST(ThemedBackground, RecolorsWhenTheThemeChanges) {
    ThemeSource prefs;
    ThemedBackground background(prefs);
    // Before a theme is set, the background has the window's own colour.
    EXPECT_TRUE(near(pixel(render(background, {20, 20}, 1, Appearance::light), {10, 10}),
                     appearancePalette(Appearance::light).color(QPalette::Window)));
    // Only the theme changes: the widget and the light palette stay the same, so the new colour
    // can come only from the theme source that the widget listens to.
    prefs.setTheme(AppTheme::midnight);
    EXPECT_TRUE(near(pixel(render(background, {20, 20}, 1, Appearance::light), {10, 10}),
                     toColor(*backgroundColor(AppTheme::midnight))));
}

TEST(UsageBar, AnimatesOnlyOnScreen) {
    UsageBar bar(0.2, Palette::blue(), 6);
    bar.setFraction(0.8);
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.8); // not shown: no animation to run
    showOffscreen(bar, {200, 6});
    bar.setFraction(0.4);
    // The bar is on screen now, so the new value only starts an animation. No events have run
    // since, so it still shows the old one.
    EXPECT_DOUBLE_EQ(bar.shownFraction(), 0.8);
    // The animation must end on the exact target, not just near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.shownFraction() == 0.4; }));
}

TEST(LiveChart, SelectionLabelAndPointerTracking) {
    std::vector<MetricPoint> points(5);
    // Five points two seconds apart, with the processor at 0, 0.1 and so on up to 0.4. Only the
    // point at index 2 gets a temperature.
    for (int i = 0; i < 5; ++i) {
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
        points[i].cpu = 0.1 * i;
    }
    points[2].cpuTemp = 61;
    const std::vector<ChartSeries> series{
        {QStringLiteral("CPU"), Palette::blue(),
         [](const MetricPoint& p) { return std::optional(p.cpu); }},
        {QStringLiteral("Temp"), Palette::orange(),
         [](const MetricPoint& p) { return p.cpuTemp; }}};
    LiveChart chart(points, series, 1.0, 100, false);
    // A series without a value at the point has no row; the time and the others stay.
    EXPECT_EQ(chart.annotationTexts(1).size(), 2);
    EXPECT_EQ(chart.annotationTexts(2).size(), 3);
    // Row 0 is the time, so row 1 is the first series: 0.1 times 2, shown as a percentage.
    EXPECT_EQ(chart.annotationTexts(2).at(1), QStringLiteral("20%"));

    showOffscreen(chart, {300, 100});
    const QRectF plot = chart.plotRect();
    // Just inside the right edge of the plot, where the last point, index 4, is the nearest.
    const QPointF at(plot.right() - 2, 50);
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    // The selection is an optional that is read on the next line, so the test stops here if the
    // move selected nothing.
    ASSERT_TRUE(chart.selected());
    EXPECT_EQ(nearestPointIndex(chart.points(), *chart.selected()), 4u);
    // New points keep the selected date; the rule jumps to whichever point is nearest now.
    auto later = points;
    for (auto& p : later)
        p.date += std::chrono::seconds(4);
    const Time selected = *chart.selected();
    chart.setPoints(later);
    // The selection is kept as a date, not as an index or a position, so replacing the points
    // leaves it alone.
    EXPECT_EQ(chart.selected(), selected);
    // The pointer chose a time close to 8 seconds after the start. The moved points run from 4 to
    // 12 seconds, which puts the one at 8 at index 2.
    EXPECT_EQ(nearestPointIndex(chart.points(), selected), 2u);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_FALSE(chart.selected());

    LiveChart empty({}, series, std::nullopt, 100, true);
    // With no points and no top given there is nothing to scale by, yet the range must not be
    // empty.
    EXPECT_DOUBLE_EQ(empty.top(), 1);
    // A selected date has no nearest point here, so drawing has to manage without one.
    empty.setSelected(points[0].date);
    render(empty, {300, 100}, 1, Appearance::dark); // draws an empty plot, no selection
}

TEST(LiveChart, SelectionLabelFollowsTheChartAndGoesWithIt) {
    std::vector<MetricPoint> points(5);
    for (int i = 0; i < 5; ++i)
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
    // A page: a header above a scrolling column that holds the chart.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The margin of 60 leaves a view 240 high. The two spacers alone make the column 700 high, so
    // the scroll positions 40 and 400 used below are both within range.
    layout->setContentsMargins(0, 60, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addSpacing(100);
    auto* chart = new LiveChart(points,
                                {{QStringLiteral("CPU"), Palette::blue(),
                                  [](const MetricPoint& p) { return std::optional(p.cpu); }}},
                                1.0, 100, false);
    column->addWidget(chart);
    column->addSpacing(600);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    showOffscreen(window, {400, 300});

    chart->setSelected(points[2].date);
    auto* label = window.findChild<QWidget*>(QStringLiteral("chartSelectionLabel"));
    ASSERT_NE(label, nullptr);
    // The label belongs to the window and not to the chart, so the scroll area does not clip it
    // where it rises above the chart.
    EXPECT_EQ(label->parentWidget(), &window);
    EXPECT_TRUE(label->isVisible());
    // It stands above the chart: its foot reaches 2 above the plot, over the column above.
    const QPoint chartTop = chart->mapTo(&window, QPoint(0, 0));
    // Both sides are in window coordinates. bottom() is the last row inside the label, hence the 1
    // added; the tolerance allows for rounding.
    EXPECT_NEAR(label->geometry().bottom() + 1, chartTop.y() + chart->plotRect().top() - 2, 1);
    const QPoint before = label->pos();
    // Scrolling moves the chart's ancestor and not the label's, so the label has to notice and
    // move by itself, 40 up for 40 scrolled.
    scroll->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(label->pos(), before - QPoint(0, 40));
    // Scrolled out of view, the chart shows no label; back in view, it does again.
    scroll->verticalScrollBar()->setValue(400);
    QApplication::processEvents();
    EXPECT_FALSE(label->isVisible());
    scroll->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    // Nothing was selected anew, so the selection itself must have outlasted the time out of view.
    EXPECT_TRUE(label->isVisible());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_FALSE(label->isVisible());
    // Selected again so that a label is up when the chart is deleted.
    chart->setSelected(points[2].date);
    delete chart;
    // As the window's child the label would outlive the chart, so the chart has to remove it. No
    // events run in between, so a deferred deletion would still be found here.
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("chartSelectionLabel")), nullptr);
}

TEST(LiveChart, ReadsAsAChartWithALineOfWhatItShowsNow) {
    // Spreads the points evenly with one at each end: 45 seconds and 10 points put them 5 seconds
    // apart. The division may round points in between, but the last lies exactly at `seconds`. It
    // needs a count of at least 2.
    const auto pointsOver = [](int seconds, int count) {
        std::vector<MetricPoint> points(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            points[std::size_t(i)].date =
                Time(std::chrono::seconds(1'700'000'000 + seconds * i / (count - 1)));
            points[std::size_t(i)].cpu = 0.36;
        }
        return points;
    };
    // This series has a value at each point, while the points made above never get a temperature,
    // so the other one reads as "no reading".
    const ChartSeries cpu{QStringLiteral("CPU"), Palette::blue(),
                          [](const MetricPoint& p) { return std::optional(p.cpu); }};
    const ChartSeries temp{QStringLiteral("Temp"), Palette::orange(),
                           [](const MetricPoint& p) { return p.cpuTemp; }};
    // One series gives its name and value parted by a comma; with several, each name is followed
    // directly by its value. The span is told in seconds, minutes or hours according to its
    // length.
    struct Case {
        int seconds;
        std::vector<ChartSeries> series;
        QString summary;
    } cases[] = {
        {120, {cpu}, "CPU, 36%, last 2 minutes"},
        {45, {cpu}, "CPU, 36%, last 45 seconds"},
        {3 * 3600, {cpu, temp}, "CPU 36%, Temp no reading, last 3 hours"},
    };
    for (const Case& c : cases) {
        LiveChart chart(pointsOver(c.seconds, 10), c.series, 1.0, 100, false);
        EXPECT_EQ(chart.summary(), c.summary);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
        EXPECT_EQ(iface->role(), QAccessible::Chart);
        // Assistive tools read the same line that summary() gives.
        EXPECT_EQ(iface->text(QAccessible::Description), c.summary);
    }
    LiveChart chart(pointsOver(120, 10), {cpu}, 1.0, 100, false);
    auto points = pointsOver(300, 10);
    // Only the last point differs from 0.36, so the 50% below shows that the newest value is the
    // one told.
    points.back().cpu = 0.5;
    chart.setPoints(points);
    // Asked for again after setPoints, the description must follow the new points, in both value
    // and span.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chart)->text(QAccessible::Description),
              "CPU, 50%, last 5 minutes");
}

TEST(KeyboardAccess, RingFollowsTheKeyboardAndReturnPressesButtons) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* first = new ActionTile("First", "One", "flame.fill", Palette::orange());
    auto* second = new ActionTile("Second", "Two", "flame.fill", Palette::orange());
    row->addWidget(first);
    row->addWidget(second);
    showOffscreen(window, {600, 120});
    // A window kept off the screen is not activated by the window system, and without an active
    // window focusWidget() would stay null.
    QApplication::setActiveWindow(&window);
    first->setFocus(Qt::OtherFocusReason);
    // Finds the focus frame that is visible now, at whatever depth it sits in the window; null
    // stands for no ring.
    const auto ring = [&]() -> QWidget* {
        for (auto* frame : window.findChildren<QFocusFrame*>())
            if (frame->isVisible()) return frame;
        return nullptr;
    };
    // Tab moves the focus and the ring comes along, just outside the tile.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_TRUE(ring());
    // It encloses the focused tile and stays clear of the other, so it is neither left behind nor
    // drawn round the whole row.
    EXPECT_TRUE(ring()->geometry().contains(second->geometry()));
    EXPECT_FALSE(ring()->geometry().intersects(first->geometry()));
    int clicks = 0;
    QObject::connect(second, &QAbstractButton::clicked, [&] { ++clicks; });
    // A plain Qt button answers to Space but not to Return, so this press is the kit's own doing.
    QTest::keyClick(second, Qt::Key_Return);
    // Waits for the count, since the click may come some time after the key event.
    QTRY_COMPARE(clicks, 1);
    // A mouse press hides it until the next key.
    QTest::mousePress(second, Qt::LeftButton);
    QTest::mouseRelease(second, Qt::LeftButton);
    EXPECT_FALSE(ring());
}
