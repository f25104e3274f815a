// The CPU, memory, network, GPU, battery and sensors pages drawn from fixed samples: the
// figures and colours each sample gives, the parts that come and go with the readings, and
// rows that a new sample updates in place.

#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeVolumeEjector.h"
#include "sampling/settings/Prefs.h"
#include "support/PageRig.h"
#include "support/Render.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/CapsLabel.h"
#include "ui/kit/InfoRow.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/LiveChart.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/UsageBar.h"
#include "ui/pages/resources/BatteryView.h"
#include "ui/pages/resources/CPUView.h"
#include "ui/pages/resources/ContentUnavailable.h"
#include "ui/pages/resources/DiskView.h"
#include "ui/pages/resources/GPUView.h"
#include "ui/pages/resources/MemoryView.h"
#include "ui/pages/resources/NetworkView.h"
#include "ui/pages/resources/SensorsView.h"
#include "ui/pages/resources/TopAppsPanel.h"

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
using namespace vellicor::test;

namespace {

// The scrolling test alone picks its own sizes, because it measures how the content fits.
constexpr QSize pageSize{960, 1400};

QString value(const BigStat* stat) {
    return stat->figure()->text();
}
// isVisibleTo asks whether the label would show if the stat itself did, so this works before the
// page is on screen. A hidden label counts as empty, which keeps text left over from an earlier
// sample from passing as current.
QString detail(const BigStat* stat) {
    return stat->detailView()->isVisibleTo(stat) ? stat->detailView()->text() : QString();
}
// Reads the text as it is drawn, in capitals, so expectations say "REMAINING" or "UNTIL FULL". The
// stat must contain a caption label.
QString caption(const BigStat* stat) {
    return stat->findChild<CapsLabel*>()->shownText();
}

// Whether `widget`, as drawn in `image` of `root`, has a pixel of `color`.
bool drawsIn(const QImage& image, const QWidget* root, const QWidget* widget, const QColor& color,
             int tolerance = 4) {
    // The widget's area is moved into the root's coordinates, because the image shows the whole
    // root.
    const QRect area(widget->mapTo(root, QPoint(0, 0)), widget->size());
    // A QRect's bottom and right are its last pixels, not one past them, so both loops include
    // them. Half a pixel is added to aim at pixel centres. One match is enough: smoothed glyph
    // edges blend with the background, and only the solid parts carry the pure colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(pixel(image, QPointF(x + 0.5, y + 0.5)), color, tolerance)) return true;
    return false;
}

// The appearance must be the one the image was rendered in, since system colours are looked up per
// appearance.
QColor system(SystemColor color, Appearance appearance = Appearance::light) {
    return systemColor(color, appearance);
}

} // namespace

// ---- CPU ----

TEST(CPUView, OnlyTheTotalIsCappedAndTheCoresTakeTheirLoadColours) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    // 0.7 + 0.4 = 1.1, so the total is capped at "100%" while the two parts keep their own 70% and
    // 40%.
    s.cpu.user = 0.7;
    s.cpu.system = 0.4;
    s.cpu.load1 = 3.421;
    s.cpu.load5 = 2.87;
    s.cpu.load15 = 2.15;
    s.cpu.chip = "Intel(R) Core(TM) i7-1260P";
    s.cpu.performanceCores = 2;
    s.cpu.efficiencyCores = 2;
    // The efficiency cores come first in this list, so the first two values are E-cores and the
    // last two P-cores. 0.85 and 0.8501 both print "85%", yet the first is orange and the second
    // red: the colour is chosen from the exact load and the limit is strict. In the same way 0.6
    // is still green.
    s.cpu.cores = {0.85, 0.6, 0.8501, 0.2};
    rig.monitor().setSnapshot(s);
    rig.app.setSidebar(SidebarItem::cpu);
    CPUView page(rig.env());
    const QImage image = render(page, pageSize, 1, Appearance::light);

    EXPECT_EQ(value(page.totalStat()), "100%");
    EXPECT_EQ(value(page.userStat()), "70%");
    EXPECT_EQ(value(page.systemStat()), "40%");
    EXPECT_EQ(value(page.loadStat()), "3.42");
    EXPECT_EQ(detail(page.loadStat()), "5 min 2.87 \u00b7 15 min 2.15");
    EXPECT_EQ(page.caption()->text(),
              "Intel(R) Core(TM) i7-1260P \u00b7 2 performance + 2 efficiency cores");
    EXPECT_EQ(page.chart()->top(), 1.0);

    // Stops the test on a wrong count, before the loop below indexes four cells.
    ASSERT_EQ(page.cores().size(), 4u);
    const char* labels[] = {"E-core 1", "E-core 2", "P-core 1", "P-core 2"};
    const char* values[] = {"85%", "60%", "85%", "20%"};
    const SystemColor colors[] = {SystemColor::orange, SystemColor::green, SystemColor::red,
                                  SystemColor::green};
    for (std::size_t i = 0; i < 4; ++i) {
        // Names the core in each failure message, as the checks in the loop are the same for all
        // four.
        SCOPED_TRACE(labels[i]);
        EXPECT_EQ(page.cores()[i]->labelView()->text(), labels[i]);
        EXPECT_EQ(page.cores()[i]->valueView()->text(), values[i]);
        // A bar is compared with a wider tolerance than the figures' text, 12 instead of 4.
        EXPECT_TRUE(drawsIn(image, &page, page.cores()[i]->bar(), system(colors[i]), 12));
    }
    EXPECT_TRUE(drawsIn(image, &page, page.systemStat()->figure(), Palette::rose()));
    EXPECT_TRUE(drawsIn(image, &page, page.userStat()->figure(),
                        primaryColor(appearancePalette(Appearance::light))));
}

TEST(CPUView, ASampleUpdatesTheCoresInPlaceAndTheNoteComesAndGoes) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    rig.monitor().setSnapshot(s);
    // The snapshot is already set, so the page must take its first figures from it while being
    // built.
    CPUView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(page.cores().empty()) << "no cores before the second sample";
    EXPECT_EQ(page.caption()->text(), " \u00b7 0 cores");
    EXPECT_FALSE(page.note()->isVisible());

    s.cpu.cores = {0.1, 0.2};
    // The note splits this figure: 1.2 is put down to ended processes, and the rest, 1.5 - 1.2 =
    // 0.3, to the kernel and other unlisted work.
    s.systemCPU = 1.5;
    s.endedCPU = 1.2;
    rig.monitor().setSnapshot(s);
    ASSERT_EQ(page.cores().size(), 2u);
    // A QPointer turns null when its cell is deleted. A plain pointer could still compare equal if
    // a new cell were created at the old address, and would hide a rebuild.
    QPointer<CoreCell> first = page.cores()[0];
    EXPECT_TRUE(page.note()->isVisible());
    EXPECT_EQ(page.note()->text(), "Processes that ended between samples: 1.2% CPU. The "
                                   "kernel and other unlisted work: 0.3% CPU.");
    // Another user's process whose figures were refused: administrator rights would show it,
    // unless the app already runs as root.
    ProcessUsage refused;
    // Any user id other than our own effective one makes the process someone else's.
    refused.uid = ::geteuid() + 1;
    s.processes = {refused};
    rig.monitor().setSnapshot(s);
    // The expected answer depends on who runs the tests: as root the advice about administrator
    // rights would be pointless, so it must be absent.
    EXPECT_EQ(page.note()->text().contains("need administrator rights"), ::geteuid() != 0);
    s.processes.clear();

    s.cpu.cores = {0.9, 0.3};
    // With systemCPU down to 1 the note hides although endedCPU is still 1.2, so the share of
    // ended processes does not keep it up by itself.
    s.systemCPU = 1;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(page.cores()[0], first.data()) << "the same cell, new figures";
    EXPECT_EQ(first->valueView()->text(), "90%");
    EXPECT_FALSE(page.note()->isVisible());

    std::vector<MetricPoint> points(3);
    points[2].cpu = 0.5;
    // History points reach the chart by this call and not with the snapshot, so the chart is
    // updated here without a new sample.
    rig.monitor().setPoints(points);
    EXPECT_EQ(page.chart()->points().size(), 3u);
}

// ---- Memory ----

TEST(MemoryView, TheEmptySampleAndThePressureStates) {
    PageRig rig;
    // Built before any snapshot is set, so these are the figures of the monitor's initial state:
    // zeros and a normal pressure, not dashes.
    MemoryView page(rig.env());
    QImage image = render(page, pageSize, 1, Appearance::light);
    EXPECT_EQ(value(page.usedStat()), "0 B");
    EXPECT_EQ(detail(page.usedStat()), "of 0 B");
    EXPECT_EQ(value(page.pressureStat()), "Normal");
    EXPECT_TRUE(drawsIn(image, &page, page.pressureStat()->figure(), system(SystemColor::green)));
    EXPECT_EQ(value(page.swapStat()), "0 B");
    // Without any swap the detail says "none"; swap that is set up but unused reads "of" its size
    // instead.
    EXPECT_EQ(detail(page.swapStat()), "none");
    // All five segments exist even when empty, so the legend keeps its entries and later indexing
    // holds.
    ASSERT_EQ(page.segments().size(), 5u);
    for (const Segment& segment : page.segments())
        EXPECT_EQ(segment.value, 0) << segment.label.toStdString();

    const struct {
        std::int64_t level;
        const char* text;
        SystemColor color;
    } levels[] = {{2, "Warning", SystemColor::orange}, {4, "Critical", SystemColor::red}};
    for (const auto& c : levels) {
        Snapshot s = Snapshot::empty();
        s.memory.pressureLevel = c.level;
        rig.monitor().setSnapshot(s);
        // The image is a picture of one moment, so each level needs a new render before its colour
        // can be looked for. Dark is used here, which also tries the figure's colour in the other
        // appearance.
        image = render(page, pageSize, 1, Appearance::dark);
        EXPECT_EQ(value(page.pressureStat()), c.text);
        EXPECT_TRUE(
            drawsIn(image, &page, page.pressureStat()->figure(), system(c.color, Appearance::dark)))
            << c.text;
    }
}

TEST(MemoryView, SegmentsSplitAllMemoryAndFreeNeverGoesBelowZero) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    // Free is counted with the cache inside it: 16 - 6 - 1 - 0.5 = 8.5 GB, 3 of which are cached.
    // Used is 6 + 1 + 0.5 = 7.5 GB, and the Free segment is 8.5 - 3 = 5.5 GB, so that the cache is
    // not drawn twice.
    s.memory = {.total = 16ull << 30,
                .app = 6ull << 30,
                .wired = 1ull << 30,
                .compressed = 1ull << 29,
                .cached = 3ull << 30,
                .free = (16ull << 30) - (6ull << 30) - (1ull << 30) - (1ull << 29),
                .swapUsed = 0,
                .swapTotal = 2ull << 30,
                .pressureLevel = 1};
    rig.monitor().setSnapshot(s);
    MemoryView page(rig.env());
    // No render is needed before reading these texts, since the page fills them while it is built.
    EXPECT_EQ(value(page.usedStat()), "7.5 GB");
    EXPECT_EQ(detail(page.usedStat()), "of 16.0 GB");
    EXPECT_EQ(value(page.swapStat()), "0 B");
    EXPECT_EQ(detail(page.swapStat()), "of 2.0 GB") << "swap set up but unused";
    EXPECT_EQ(value(page.cachedStat()), "3.0 GB");
    double sum = 0;
    QStringList labels;
    for (const Segment& segment : page.segments()) {
        sum += segment.value;
        labels << segment.label;
    }
    EXPECT_EQ(labels.join(' '), "App Wired Compressed Cached Free");
    // An exact comparison works because 6 + 1 + 0.5 + 3 + 5.5 = 16 and all these sizes are held by
    // a double without rounding.
    EXPECT_EQ(sum, double(s.memory.total));

    // One byte more cache than free memory would take the plain difference below zero, and the
    // Free segment must stop at 0.
    s.memory.cached = s.memory.free + 1;
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(page.segments()[4].value, 0);
}

// ---- Network ----

TEST(NetworkView, EmptySampleInterfacesInPlaceAndTheirColumns) {
    PageRig rig;
    NetworkView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    EXPECT_EQ(value(page.downloadStat()), "0 KB/s");
    EXPECT_EQ(value(page.uploadStat()), "0 KB/s");
    // An unknown address shows a dash, while unknown rates show as zero.
    EXPECT_EQ(value(page.addressStat()), "\u2014");
    EXPECT_TRUE(page.interfaces().empty());

    Snapshot s = Snapshot::empty();
    s.network.localAddress = "192.168.1.4";
    // 1024 bytes per second reads "1.0 KB/s", so a kilobyte is 1024 bytes here.
    s.network.inRate = 1024;
    // In the snapshot's order, which the page neither sorts nor filters.
    s.network.interfaces = {{"wlan0", "Wi-Fi", "192.168.1.4", 1024, 0, 1'000'000, 500'000},
                            {"lo", "Loopback", std::nullopt, 0, 0, 9'000'000, 9'000'000}};
    rig.monitor().setSnapshot(s);
    render(page, pageSize, 1, Appearance::light);
    EXPECT_EQ(value(page.downloadStat()), "1.0 KB/s");
    EXPECT_EQ(value(page.addressStat()), "192.168.1.4");
    ASSERT_EQ(page.interfaces().size(), 2u);
    const auto wifi = page.interfaces()[0]->columns();
    const auto lo = page.interfaces()[1]->columns();
    EXPECT_EQ(wifi[0]->text(), "wlan0");
    // An interface without an address gets an empty cell instead of losing the column, which would
    // shift the cells after it.
    EXPECT_EQ(lo[2]->text(), "");
    // The two rows hold texts of different lengths, so equal positions show that the columns have
    // fixed widths and do not follow their content.
    for (std::size_t i = 0; i < wifi.size(); ++i) {
        EXPECT_EQ(wifi[i]->x(), lo[i]->x()) << "column " << i << " keeps its place";
        EXPECT_EQ(wifi[i]->width(), InterfaceRow::widths[i]);
    }
    // Received and sent are added: 1,000,000 + 500,000 = 1,500,000 bytes, which is 1.43 units of
    // 1024 × 1024. Decimal megabytes would have given 1.5.
    EXPECT_EQ(wifi[5]->text(), "1.4 MB total");

    // This is the loopback row, second for now. After the swap the same widget must come first, so
    // rows are matched to their interface and not to their position in the list.
    QPointer<InterfaceRow> kept = page.interfaces()[1];
    std::swap(s.network.interfaces[0], s.network.interfaces[1]);
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(page.interfaces()[0], kept.data());
}

TEST(NetworkView, PerAppNetworkOffShowsTheNoteInPlaceOfTopApps) {
    PageRig rig;
    NetworkView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(page.topApps()->isVisible());
    EXPECT_FALSE(page.offNote()->isVisible());
    // The setting acts on the live page at once: no sample and no new render happen between this
    // call and the checks.
    rig.fixed.prefs.setPerAppNetwork(false);
    EXPECT_FALSE(page.topApps()->isVisible());
    EXPECT_TRUE(page.offNote()->isVisible());
    EXPECT_EQ(page.offNote()->text(), "Per-app network is off (Settings \u203a General).");
    // Switching back must restore the list and hide the note again, so the two never stand side by
    // side.
    rig.fixed.prefs.setPerAppNetwork(true);
    EXPECT_TRUE(page.topApps()->isVisible());
    EXPECT_FALSE(page.offNote()->isVisible());
}

// ---- GPU ----

TEST(GPUView, EmptyStateUntilASampleBringsStatistics) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    s.sensors.gpuTemperature = 50; // not shown without statistics
    rig.monitor().setSnapshot(s);
    GPUView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(page.emptyState()->isVisible());
    EXPECT_EQ(page.emptyState()->titleView()->text(), "No GPU statistics");
    EXPECT_EQ(page.emptyState()->descriptionView()->text(),
              "This computer's graphics driver doesn't report utilization.");
    EXPECT_FALSE(page.loadPanel()->isVisible());
    EXPECT_FALSE(page.temperaturePanel()->isVisible());

    // Both ends of the rounding: 0.004 becomes "0%" and 0.996 becomes "100%".
    s.gpu = GPUStats{.name = "AMD Radeon RX 6800",
                     .utilization = 0.004,
                     .renderer = 0.996,
                     .memoryInUse = 3ull << 30};
    // The temperature from the first sample is taken out again, so the statistics can be tried
    // without it.
    s.sensors.gpuTemperature.reset();
    rig.monitor().setSnapshot(s);
    EXPECT_FALSE(page.emptyState()->isVisible());
    EXPECT_TRUE(page.loadPanel()->isVisible());
    EXPECT_FALSE(page.temperaturePanel()->isVisible()) << "no temperature, no panel";
    EXPECT_EQ(value(page.utilizationStat()), "0%");
    EXPECT_EQ(detail(page.utilizationStat()), "AMD Radeon RX 6800");
    EXPECT_EQ(value(page.rendererStat()), "100%");
    EXPECT_EQ(value(page.memoryStat()), "3.0 GB");
    EXPECT_EQ(page.chart()->top(), 1.0) << "100 % however low the load";

    s.sensors.gpuTemperature = 41.4;
    // The temperature arrives on a page that already shows statistics, and its panel must appear
    // without the page being rebuilt.
    rig.monitor().setSnapshot(s);
    EXPECT_TRUE(page.temperaturePanel()->isVisible());
    EXPECT_EQ(page.temperatureRow()->labelView()->text(), "GPU average");
    EXPECT_EQ(page.temperatureRow()->valueView()->text(), "41\u00b0C");
}

// ---- Battery ----

TEST(BatteryView, WithoutABatteryTheNoticeAndTheEnergyList) {
    PageRig rig;
    BatteryView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(page.noBatteryPanel()->isVisible());
    EXPECT_FALSE(page.powerPanel()->isVisible());
    EXPECT_FALSE(page.detailsPanel()->isVisible());
    // The list of apps by energy does not depend on the battery, so it stays when the power and
    // details panels go.
    EXPECT_TRUE(page.topApps()->isVisible());
    // The texts are collected first and then searched, so the checks do not depend on the order of
    // the labels in the panel.
    QStringList texts;
    for (KitLabel* label : page.noBatteryPanel()->findChildren<KitLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("This computer has no battery."));
    EXPECT_TRUE(
        texts.contains("Per-app energy is still estimated from what the system bills each app."));
}

TEST(BatteryView, FiguresLabelsAndColoursFollowTheBattery) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    // Every optional reading except the temperature is given, which leaves exactly the temperature
    // row hidden below. The 75 minutes read as 1h 15m. A health of 0.79 is orange, and 0.8 in the
    // next sample no longer is.
    s.battery = BatteryStats{.percent = 0.14,
                             .cycleCount = 312,
                             .health = 0.79,
                             .maxCapacity = 4950,
                             .designCapacity = 5700,
                             .batteryWatts = 12.34,
                             .systemWatts = 11.42,
                             .adapterWatts = 96,
                             .minutesRemaining = 75};
    rig.monitor().setSnapshot(s);
    BatteryView page(rig.env());
    QImage image = render(page, pageSize, 1, Appearance::light);
    EXPECT_FALSE(page.noBatteryPanel()->isVisible());
    EXPECT_EQ(value(page.chargeStat()), "14%");
    EXPECT_EQ(detail(page.chargeStat()), "On battery");
    EXPECT_TRUE(drawsIn(image, &page, page.chargeStat()->figure(), system(SystemColor::red)));
    EXPECT_EQ(caption(page.timeStat()), "REMAINING");
    EXPECT_EQ(value(page.timeStat()), "1h 15m");
    EXPECT_EQ(value(page.systemPowerStat()), "11.4 W");
    // The adapter's rating shows here although the charge stat says "On battery", so it follows
    // the reading itself and not the charging state.
    EXPECT_EQ(detail(page.systemPowerStat()), "96 W adapter");
    EXPECT_EQ(value(page.healthStat()), "79%");
    EXPECT_EQ(detail(page.healthStat()), "312 cycles \u00b7 Normal");
    EXPECT_TRUE(drawsIn(image, &page, page.healthStat()->figure(), system(SystemColor::orange)));

    // Only visible rows are collected. The temperature row exists but is hidden for want of a
    // reading, so four of the five rows appear.
    QStringList rows;
    for (InfoRow* row : page.detailRows())
        if (row->isVisible()) rows << row->labelView()->text() + "=" + row->valueView()->text();
    EXPECT_EQ(rows.join(", "), "Battery flow=+12.3 W, Full charge capacity=4950 mAh, "
                               "Design capacity=5700 mAh, Cycle count=312");

    // The second state: charging, with neither a remaining time nor an adapter rating. The missing
    // time must read "Calculating…" under the caption "UNTIL FULL", and the adapter detail must
    // disappear instead of keeping its old text.
    s.battery->percent = 0.15;
    s.battery->health = 0.8;
    s.battery->isCharging = true;
    s.battery->onAC = true;
    s.battery->minutesRemaining.reset();
    s.battery->adapterWatts.reset();
    s.battery->temperature = 31.44;
    rig.monitor().setSnapshot(s);
    // The colours have to be looked for in a new picture; the earlier image still shows the red
    // and orange figures.
    image = render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(drawsIn(image, &page, page.chargeStat()->figure(), Palette::green()));
    EXPECT_FALSE(drawsIn(image, &page, page.healthStat()->figure(), system(SystemColor::orange)));
    EXPECT_EQ(detail(page.chargeStat()), "Charging");
    EXPECT_EQ(caption(page.timeStat()), "UNTIL FULL");
    EXPECT_EQ(value(page.timeStat()), "Calculating\u2026");
    EXPECT_EQ(detail(page.systemPowerStat()), "");
    // Index 4 is the temperature row, present from the start and shown now that 31.44 is known. It
    // keeps one decimal, unlike the whole degrees on the GPU page.
    EXPECT_TRUE(page.detailRows()[4]->isVisible());
    EXPECT_EQ(page.detailRows()[4]->valueView()->text(), "31.4 \u00b0C");

    // The third state: full and still plugged in. There is no time left to work out, so a dash
    // takes the place of "Calculating…" and the caption goes back to "REMAINING".
    s.battery->isCharging = false;
    s.battery->fullyCharged = true;
    s.battery->systemWatts.reset();
    rig.monitor().setSnapshot(s);
    EXPECT_EQ(detail(page.chargeStat()), "Charged");
    EXPECT_EQ(caption(page.timeStat()), "REMAINING");
    EXPECT_EQ(value(page.timeStat()), "\u2014");
    EXPECT_EQ(value(page.systemPowerStat()), "\u2014");
}

TEST(CPUView, APageWithRoomToSpareHasNothingToScroll) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    s.cpu.cores = std::vector<double>(8, 0.5);
    rig.monitor().setSnapshot(s);
    CPUView page(rig.env());
    // Wide enough for the eight cores in one row, and a little taller than the content.
    render(page, {1378, 900}, 1, Appearance::light);
    // The height is asked from the content and not written down, so the test keeps working when
    // fonts or spacing change. The check after it makes sure that the first render was itself tall
    // enough.
    const int content = page.widget()->heightForWidth(1378);
    ASSERT_LT(content, 880);
    render(page, {1378, content + 20}, 1, Appearance::light);
    // With 20 pixels to spare the scroll range must be 0; any leftover would show a bar on a page
    // that fits.
    EXPECT_EQ(page.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(page.verticalScrollBar()->isVisible());
    // Too short for it: it scrolls by what does not fit.
    render(page, {1378, content - 100}, 1, Appearance::light);
    // The page is 100 pixels too short, so that is how far it must scroll, give or take 2.
    EXPECT_NEAR(page.verticalScrollBar()->maximum(), 100, 2);
}

// ---- Sensors ----

TEST(SensorsView, TheEmptySample) {
    PageRig rig;
    SensorsView page(rig.env());
    const QImage image = render(page, pageSize, 1, Appearance::light);
    // A temperature that is not known is a dash, not 0, which would read as a real measurement.
    EXPECT_EQ(value(page.cpuStat()), "\u2014");
    EXPECT_EQ(value(page.gpuStat()), "\u2014");
    // The thermal state needs no sensor, so it has a value and a colour even in the empty sample.
    EXPECT_EQ(value(page.thermalStat()), "Nominal");
    EXPECT_TRUE(drawsIn(image, &page, page.thermalStat()->figure(), system(SystemColor::green)));
    EXPECT_FALSE(page.fansPanel()->isVisible());
    EXPECT_TRUE(page.noSensorsView()->isVisible());
    EXPECT_EQ(page.noSensorsView()->text(), "No temperature sensors found.");
    EXPECT_TRUE(page.sections().empty());
}

TEST(SensorsView, TheChartShowsOnlyWithATemperatureToDraw) {
    PageRig rig;
    // Four points that have dates but no temperatures: having a history is not enough to bring up
    // the chart.
    std::vector<MetricPoint> points(4);
    for (int i = 0; i < 4; ++i)
        points[i].date = Time(std::chrono::seconds(1'700'000'000 + 2 * i));
    rig.monitor().setPoints(points);
    SensorsView page(rig.env());
    render(page, pageSize, 1, Appearance::light);
    // No sensor at all: no plot with a made-up scale, only the empty figures and line.
    EXPECT_FALSE(page.chart()->isVisible());
    EXPECT_TRUE(page.noSensorsView()->isVisible());

    // Temperatures in only part of the points are enough to show the chart.
    points[2].cpuTemp = 48;
    points[3].cpuTemp = 52;
    rig.monitor().setPoints(points);
    render(page, pageSize, 1, Appearance::light);
    EXPECT_TRUE(page.chart()->isVisible());
    // The axis marks go in steps of 20 and stop at 40, the last step not above the highest reading
    // of 52.
    EXPECT_EQ(page.chart()->axisValues(), (std::vector<double>{0, 20, 40}));
}

TEST(SensorsView, FansAndGroupedSensorsFollowEachSample) {
    PageRig rig;
    Snapshot s = Snapshot::empty();
    s.sensors.cpuTemperature = 93.4;
    s.sensors.thermalState = "Serious";
    // The first fan runs at 1200 within 1000 to 5000, so its bar stands at (1200 - 1000) / 4000 =
    // 0.05. It is numbered 0 in the sample and shown as "Fan 1". The second turns at 0.5, which is
    // shown as "Off" and not as a speed.
    s.sensors.fans = {{0, 1200, 1000, 5000}, {1, 0.5, 800, 3000}};
    // The readings arrive in mixed order, with the two batteries apart, so both the grouping and
    // the sorting are tried. Their values sit at the colour limits: 75.0 keeps the text colour,
    // 75.1 is orange and 90.1 is red.
    s.sensors.readings = {{"t1", "Palm rest", "Surface", 75.0},
                          {"t2", "Battery", "Battery", 75.1},
                          {"t3", "CPU die", "CPU", 90.1},
                          {"t4", "Battery 1", "Battery", 30}};
    rig.monitor().setSnapshot(s);
    SensorsView page(rig.env());
    const QImage image = render(page, pageSize, 1, Appearance::dark);
    EXPECT_EQ(value(page.cpuStat()), "93\u00b0C");
    EXPECT_TRUE(drawsIn(image, &page, page.thermalStat()->figure(),
                        system(SystemColor::red, Appearance::dark)));

    ASSERT_TRUE(page.fansPanel()->isVisible());
    // Stops on a wrong count before the entries are indexed.
    ASSERT_EQ(page.fanEntries().size(), 2u);
    EXPECT_EQ(page.fanEntries()[0]->nameView()->text(), "Fan 1");
    EXPECT_EQ(page.fanEntries()[0]->speedView()->text(), "1200 rpm");
    EXPECT_EQ(page.fanEntries()[0]->rangeView()->text(), "(1000\u20135000)");
    EXPECT_DOUBLE_EQ(page.fanEntries()[0]->bar()->fraction(), 0.05);
    EXPECT_EQ(page.fanEntries()[1]->speedView()->text(), "Off");

    EXPECT_FALSE(page.noSensorsView()->isVisible());
    // Captions and cells go into one string, so a single comparison checks the groups, their order
    // and the order inside each group.
    QStringList order;
    for (SensorSection* section : page.sections()) {
        order << section->caption()->shownText() + ":";
        for (SensorCell* cell : section->cells())
            order << cell->nameView()->text() + "=" + cell->valueView()->text();
    }
    EXPECT_EQ(order.join(' '), "BATTERY: Battery=75.1\u00b0 Battery 1=30.0\u00b0 "
                               "CPU: CPU die=90.1\u00b0 SURFACE: Palm rest=75.0\u00b0");
    // The indexes follow the sorted sections: Battery is 0, CPU is 1 and Surface is 2.
    const SensorCell* hot = page.sections()[1]->cells()[0];
    const SensorCell* warm = page.sections()[0]->cells()[0];
    const SensorCell* mild = page.sections()[2]->cells()[0];
    EXPECT_TRUE(
        drawsIn(image, &page, hot->valueView(), system(SystemColor::red, Appearance::dark)));
    EXPECT_TRUE(
        drawsIn(image, &page, warm->valueView(), system(SystemColor::orange, Appearance::dark)));
    EXPECT_TRUE(drawsIn(image, &page, mild->valueView(),
                        primaryColor(appearancePalette(Appearance::dark))));

    // The next sample: the same cells with new figures; a group that empties goes away.
    QPointer<const SensorCell> kept = hot;
    s.sensors.readings = {{"t3", "CPU die", "CPU", 60}};
    s.sensors.fans.clear();
    rig.monitor().setSnapshot(s);
    ASSERT_EQ(page.sections().size(), 1u);
    EXPECT_EQ(page.sections()[0]->cells()[0], kept.data());
    EXPECT_EQ(kept->valueView()->text(), "60.0\u00b0");
    EXPECT_FALSE(page.fansPanel()->isVisibleTo(&page));
}

// ---- every page ----

namespace {

// A machine with a reading for every part of every page.
Snapshot everything() {
    // The values are fixed and built anew on each call, so two calls give equal samples in
    // separate objects. The repaint test relies on that, and a clock or a random value in here
    // would break it.
    Snapshot s = Snapshot::empty();
    s.cpu.user = 0.3;
    s.cpu.system = 0.1;
    s.cpu.cores = {0.2, 0.7, 0.9};
    s.systemCPU = 3;
    s.memory = {.total = 16ull << 30,
                .app = 4ull << 30,
                .cached = 2ull << 30,
                .free = 12ull << 30,
                .pressureLevel = 2};
    s.disk = {.readRate = 5000,
              .writeRate = 90000,
              .volumes = {{"Debian", "/", 500, 100, true, false},
                          {"KINGSTON", "/media/ana/KINGSTON", 29, 2, false, true}}};
    s.network = {.inRate = 4000,
                 .interfaces = {{"wlan0", "Wi-Fi", "192.168.1.4", 4000, 0, 10, 10}},
                 .localAddress = "192.168.1.4"};
    s.gpu = GPUStats{.name = "AMD Radeon", .utilization = 0.4};
    s.battery = BatteryStats{.percent = 0.5, .health = 0.9, .temperature = 30};
    s.sensors = {.cpuTemperature = 80,
                 .gpuTemperature = 50,
                 .readings = {{"t1", "CPU die", "CPU", 80}, {"t2", "NVMe drive", "Storage", 40}},
                 .fans = {{0, 1200, 1000, 5000}},
                 .thermalState = "Fair"};
    // One app with processor, memory, disk, network and energy figures, so a list ranked by any of
    // these has a row that could repaint.
    AppUsage app;
    app.id = app.name = "cargo";
    app.cpu = 90;
    app.memory = 1 << 30;
    app.diskWrite = 1e6;
    app.netIn = 1e4;
    app.energy = 3;
    s.apps = {app};
    return s;
}

// One total for all the widgets is enough here, because the expected count is zero for each of
// them.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

TEST(ResourcePages, ASampleThatChangesNothingRepaintsNothing) {
    PageRig rig;
    rig.monitor().setSnapshot(everything());
    // The disk page is given pointers to these two, so they are declared before the pages and
    // outlive them.
    FakeVolumeEjector ejector;
    FakeProcessSignals processSignals;
    // The table holds functions that make a page, not finished pages, so only one page at a time
    // exists and receives the samples.
    const std::pair<const char*, std::function<QWidget*()>> pages[] = {
        {"cpu", [&] { return new CPUView(rig.env()); }},
        {"memory", [&] { return new MemoryView(rig.env()); }},
        {"disk",
         [&] {
             return new DiskView(
                 rig.env(), {.lookup = {}, .ejector = &ejector, .processSignals = &processSignals});
         }},
        {"network", [&] { return new NetworkView(rig.env()); }},
        {"gpu", [&] { return new GPUView(rig.env()); }},
        {"battery", [&] { return new BatteryView(rig.env()); }},
        {"sensors", [&] { return new SensorsView(rig.env()); }}};
    for (const auto& [name, make] : pages) {
        SCOPED_TRACE(name);
        // The page is destroyed at the end of its turn, before the next one is made.
        std::unique_ptr<QWidget> page(make());
        page->resize(pageSize);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QTest::qWait(500); // the first figures roll in and the bars ease out
        // Created only after the page has settled, so the paints of its first appearance are not
        // counted.
        PaintCounter counter;
        // findChildren goes down through all levels, so labels and bars deep inside the panels are
        // watched too.
        for (QWidget* w : page->findChildren<QWidget*>())
            w->installEventFilter(&counter);
        // An equal sample in a new object: the page has to compare the values, since repainting on
        // each arrival would fail here.
        rig.monitor().setSnapshot(everything());
        // Repaints are only requested during the call above and would arrive while the event loop
        // runs, so the count means nothing before this wait.
        QTest::qWait(100);
        EXPECT_EQ(counter.paints, 0);
    }
}
