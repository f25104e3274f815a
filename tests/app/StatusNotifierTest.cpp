// The tray items as StatusNotifierItems on a private session bus (ctest runs this under
// dbus-run-session), seen by a watcher of the test's own the way a panel sees them: their
// registration in order and again after the watcher restarts, their properties, pictures and
// labels, the change signals, and what Activate and ContextMenu open.

#include "app/AppState.h"
#include "app/StatusBar.h"
#include "app/tray/MenuBarDisplay.h"
#include "app/tray/MetricPopover.h"
#include "app/tray/PanelTrayHost.h"
#include "platform/StatusNotifierHost.h"
#include "support/FixedMonitor.h"
#include "support/SpinUntil.h"
#include "support/TestStatusNotifierWatcher.h"
#include "ui/kit/ThemeSource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

using namespace vellicor;
using namespace vellicor::test;

// Counts the change signals each item sends, by signal and by the item's bus name.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // Whole maps are compared in the tests, so a signal that was never heard must have no key
    // here. An empty map means silence.
    std::map<QString, int> count; // "NAME SIGNAL" -> times heard
    QDBusConnection* bus = nullptr;
    // A D-Bus signal carries its sender's unique name, such as ":1.7", and not the well-known name
    // it was subscribed under, so a test fills this table before it counts.
    std::map<QString, QString> owners; // unique name -> item name

public slots:
    void heard(const QDBusMessage& message) {
        ++count[owners[message.service()] + QLatin1Char(' ') + message.member()];
    }
};

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// Each item is exported at this same path. The bus name alone tells one item from another.
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// One entry of the IconPixmap array, D-Bus type a(iiay): two 32-bit integers, then the pixels row
// by row at four bytes each, with no padding between rows.
struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

// The bar holds references to the members above it, so it is declared last: built after them and
// destroyed before them. The watcher comes first and outlives the host.
struct SniRig {
    TestStatusNotifierWatcher watcher;
    FixedMonitor fixed;
    AppState app;
    ThemeSource theme;
    StatusNotifierHost host;
    StatusBar bar{
        {.monitor = *fixed, .prefs = fixed.prefs, .app = app, .theme = theme, .host = host}};

    // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function, which
    // a constructor does not allow.
    SniRig() { EXPECT_TRUE(watcher.start()); }
    // Runs before any member is destroyed, so the popover closes while the monitor, theme and host
    // still exist.
    ~SniRig() { bar.closePopover(); }

    QDBusConnection& bus() { return watcher.connection(); }

    // A call on an item, answered while this thread's event loop runs (the item lives here).
    QDBusMessage call(const QString& service, const QString& interface, const QString& member,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, itemPath, interface, member);
        message.setArguments(arguments);
        // QDBus::Block would stop the event loop that has to answer, and the call would end in a
        // timeout error after 5 seconds.
        return bus().call(message, QDBus::BlockWithGui, 5000);
    }

    // Get answers with one argument, a variant inside a QDBusVariant, hence the double unwrapping.
    // An error reply fails the expectation and then yields an invalid QVariant, whose toString()
    // is empty, so a caller that expects "" relies on the expectation here to notice the error.
    QVariant property(const QString& service, const char* name) {
        const QDBusMessage reply =
            call(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {itemInterface, QString::fromLatin1(name)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << name << ": " << qPrintable(reply.errorMessage());
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    std::vector<Pixmap> pixmaps(const QString& service) {
        // Must be const: QDBusArgument overloads beginStructure() and endStructure(), and on a
        // non-const object the writing versions would be picked.
        const QDBusArgument arg = property(service, "IconPixmap").value<QDBusArgument>();
        std::vector<Pixmap> out;
        arg.beginArray();
        while (!arg.atEnd()) {
            Pixmap p;
            arg.beginStructure();
            // Fields come out in the order of the signature, (iiay). Another order would not read
            // the same data.
            arg >> p.width >> p.height >> p.argb;
            arg.endStructure();
            out.push_back(p);
        }
        arg.endArray();
        return out;
    }

    // Waits up to 10 seconds for exactly n items, so it serves for a list that shrinks as well as
    // for one that grows.
    bool registered(std::size_t n) {
        return spinUntil([&] { return std::size_t(watcher.items().size()) == n; }, 10000);
    }

    // Only the CPU share varies between samples, as a fraction: 0.81 reads 81%. Memory and network
    // stay the same, so a second sample can change nothing but the CPU item. The snapshot has to
    // be in place before refresh() reads it.
    void sample(double cpu) {
        Snapshot s = Snapshot::empty();
        s.cpu.user = cpu;
        s.memory = {.total = 16ull << 30, .app = 6ull << 30};
        s.network = {.inRate = 1.5 * 1024 * 1024, .outRate = 200 * 1024};
        fixed->setSnapshot(s);
        bar.refresh();
    }
};

} // namespace

// Checks each item against the bar's own idea of it: what a panel reads over the bus must equal
// what shownLabel(), shownToolTip() and shownImage() return for the same metric.
TEST(StatusNotifierItems, RegisterInOrderWithTheirOwnIdsTitlesPicturesAndLabels) {
    using enum MenuMetric;
    SniRig rig;
    const std::vector<MenuMetric> metrics{cpu, memory, network, fans};
    rig.fixed.prefs.setMenuMetrics(metrics);
    rig.fixed.prefs.setMenuStyle(MenuStyle::value);
    rig.sample(0.36);
    rig.bar.rebuild();
    ASSERT_TRUE(rig.registered(metrics.size()));

    // The watcher lists items in the order they registered, so names[i] belongs to metrics[i] in
    // the loop below.
    const QStringList names = rig.watcher.items();
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const MenuMetric m = metrics[i];
        const QString& name = names[qsizetype(i)];
        SCOPED_TRACE(name.toStdString());
        // Only the part up to the process id and its dash is fixed here. What follows
        // distinguishes the items of one process and is left open.
        EXPECT_TRUE(name.startsWith(QStringLiteral("org.kde.StatusNotifierItem-%1-")
                                        .arg(QCoreApplication::applicationPid())));
        EXPECT_EQ(rig.property(name, "Id").toString(),
                  QStringLiteral("vellicor-") + QString::fromLatin1(rawValue(m)));
        EXPECT_EQ(rig.property(name, "Title").toString(), popoverTitle(m));
        EXPECT_EQ(rig.property(name, "Category").toString(), "SystemServices");
        EXPECT_EQ(rig.property(name, "Status").toString(), "Active");
        EXPECT_FALSE(rig.property(name, "ItemIsMenu").toBool());
        // A D-Bus object path cannot be empty, so an item without an exported menu gives this
        // placeholder. A panel then calls ContextMenu instead of drawing a menu itself.
        EXPECT_EQ(rig.property(name, "Menu").value<QDBusObjectPath>().path(), "/NO_DBUSMENU");
        EXPECT_EQ(rig.property(name, "IconName").toString(), ""); // it has pictures
        EXPECT_EQ(rig.property(name, "XAyatanaOrderingIndex").toUInt(), i);

        // The label is the readout, the tooltip says it with the metric's name.
        const QString label = rig.bar.shownLabel(m);
        EXPECT_FALSE(label.isEmpty());
        EXPECT_EQ(rig.property(name, "XAyatanaLabel").toString(), label);
        EXPECT_EQ(rig.property(name, "XAyatanaLabelGuide").toString(),
                  QString::fromStdString(menuBarLabelGuide(m)));
        // Drops everything up to the first ": " and keeps the rest, so a tooltip "Name: 36%" gives
        // "36%".
        EXPECT_EQ(label, rig.bar.shownToolTip(m).section(QStringLiteral(": "), 1));

        // Square pictures at every size, the 22-pixel one the picture drawn, each pixel
        // alpha, red, green, blue from the first byte.
        const std::vector<Pixmap> pixmaps = rig.pixmaps(name);
        std::vector<int> sides;
        for (const Pixmap& p : pixmaps) {
            EXPECT_EQ(p.width, p.height);
            EXPECT_EQ(p.argb.size(), p.width * p.height * 4);
            sides.push_back(p.width);
        }
        // The order matters as well as the set: pixmaps[1] below is the 22-pixel picture because
        // of it.
        EXPECT_EQ(sides, (std::vector<int>{16, 22, 24, 32, 48}));
        const QImage shown = rig.bar.shownImage(m).convertToFormat(QImage::Format_ARGB32);
        const Pixmap& p22 = pixmaps[1];
        int opaque = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                const QRgb c = shown.pixel(x, y);
                // Pixel (3, 2) starts at byte 4 * (2 * 22 + 3) = 188. Reading single bytes keeps
                // the check independent of the machine's byte order.
                const auto* b =
                    reinterpret_cast<const uchar*>(p22.argb.constData()) + 4 * (y * 22 + x);
                ASSERT_EQ(b[0], qAlpha(c));
                ASSERT_EQ(b[1], qRed(c));
                ASSERT_EQ(b[2], qGreen(c));
                ASSERT_EQ(b[3], qBlue(c));
                opaque += qAlpha(c) == 255;
            }
        // A fully transparent picture would match itself byte for byte, so some solid pixels are
        // required too.
        EXPECT_GT(opaque, 10); // figures are drawn
    }
    // Distinct ids and titles.
    QStringList ids, titles;
    for (const QString& name : names) {
        ids.append(rig.property(name, "Id").toString());
        titles.append(rig.property(name, "Title").toString());
    }
    ids.removeDuplicates();
    titles.removeDuplicates();
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(titles.size(), 4);

    // The introspection lists every property with its type.
    const QString xml = rig.call(names[0], QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                 QStringLiteral("Introspect"))
                            .arguments()
                            .value(0)
                            .toString();
    // The property entries stop before the end of the tag, so further attributes, such as the
    // access, may follow.
    for (const char* entry :
         {"<property name=\"IconPixmap\" type=\"a(iiay)\"",
          "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\"",
          "<property name=\"XAyatanaLabel\" type=\"s\"", "<property name=\"Menu\" type=\"o\"",
          "<method name=\"Activate\">", "<signal name=\"XAyatanaNewLabel\">"})
        EXPECT_TRUE(xml.contains(QLatin1String(entry))) << entry;

    // The graph style: the picture alone, no label.
    rig.fixed.prefs.setMenuStyle(MenuStyle::graph);
    // A change of style needs only a refresh. The items stay registered, so the names collected
    // above still reach them.
    rig.bar.refresh();
    for (const QString& name : names)
        EXPECT_EQ(rig.property(name, "XAyatanaLabel").toString(), "") << name.toStdString();
}

// Listens to both items, then feeds one sample that leaves the readouts alone and one that moves
// the CPU figure.
TEST(StatusNotifierItems, SignalOnlyWhatChanged) {
    using enum MenuMetric;
    SniRig rig;
    rig.fixed.prefs.setMenuMetrics({cpu, memory});
    rig.fixed.prefs.setMenuStyle(MenuStyle::both);
    rig.sample(0.36);
    rig.bar.rebuild();
    ASSERT_TRUE(rig.registered(2));
    const QString cpuName = rig.watcher.items()[0];
    const QString memoryName = rig.watcher.items()[1];

    SignalLog log;
    for (const QString& name : {cpuName, memoryName}) {
        const QDBusMessage owner =
            rig.bus().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("GetNameOwner"))
                           << name);
        // Without this entry heard() would file the item's signals under an empty name.
        log.owners[owner.arguments().value(0).toString()] = name;
        // NewStatus and NewTitle are not expected at all. They are subscribed so that a stray one
        // shows up in the count.
        for (const char* signal :
             {"NewIcon", "NewToolTip", "XAyatanaNewLabel", "NewStatus", "NewTitle"})
            ASSERT_TRUE(rig.bus().connect(name, itemPath, itemInterface,
                                          QString::fromLatin1(signal), &log,
                                          SLOT(heard(QDBusMessage))));
    }
    // Signals from an item reach the test before the answer to a later call on that item.
    auto settle = [&] {
        for (const QString& name : {cpuName, memoryName})
            rig.property(name, "Status");
        // Hands over signals that have arrived but are still queued for the slot in this thread.
        QCoreApplication::processEvents();
    };
    // Lets anything still on its way from the rebuild arrive now. The count is not cleared
    // afterwards, so the items have to be quiet already.
    settle();

    // A sample that changes nothing shown sends nothing.
    rig.sample(0.3601);
    settle();
    // 0.3601 is still shown as 36%, and the memory reading is the same as before.
    EXPECT_TRUE(log.count.empty());

    // A new CPU figure: that item's picture, tooltip and label, once each; memory sends none.
    rig.sample(0.81);
    settle();
    // Comparing the whole map also proves the absences: any signal from the memory item, or a
    // second NewIcon, would make it differ.
    EXPECT_EQ(log.count, (std::map<QString, int>{{cpuName + " NewIcon", 1},
                                                 {cpuName + " NewToolTip", 1},
                                                 {cpuName + " XAyatanaNewLabel", 1}}));
    EXPECT_EQ(rig.property(cpuName, "XAyatanaLabel").toString(), "81%");
}

TEST(StatusNotifierItems, ActivateOpensTogglesAndSwitchesPopoversAtThePoint) {
    using enum MenuMetric;
    SniRig rig;
    rig.fixed.prefs.setMenuMetrics({cpu, memory});
    rig.bar.rebuild();
    ASSERT_TRUE(rig.registered(2));
    const QString cpuName = rig.watcher.items()[0];
    const QString memoryName = rig.watcher.items()[1];
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Twelve pixels below the top edge, about where an icon in a top panel would be clicked.
    const QPoint at = screen.topLeft() + QPoint(400, 12);
    auto activate = [&](const QString& name, const char* method = "Activate") {
        const QDBusMessage reply =
            rig.call(name, itemInterface, QString::fromLatin1(method), {at.x(), at.y()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    };
    // Waits for the popover of the given metric, or with nullopt for none to be open.
    auto shows = [&](std::optional<MenuMetric> m) {
        return spinUntil([&] { return rig.bar.popoverMetric() == m; });
    };

    activate(cpuName);
    ASSERT_TRUE(shows(cpu));
    const QRect frame = rig.bar.popover()->geometry();
    // The popover starts on the row below the point plus the gap: for a point at y 12, at 13 +
    // gap.
    EXPECT_EQ(frame.top(), at.y() + 1 + PopoverWindow::gap);
    // QRect::center() rounds, so an even width is half a pixel off: 300 pixels from x 250 end at
    // 549 and give 399 for a point at 400.
    EXPECT_NEAR(frame.center().x(), at.x(), 1);

    activate(cpuName); // the same item again closes
    EXPECT_TRUE(shows(std::nullopt));
    activate(cpuName, "SecondaryActivate");
    EXPECT_TRUE(shows(cpu));
    activate(memoryName); // another item switches
    EXPECT_TRUE(shows(memory));

    // ContextMenu: the popover's "…" menu at the point.
    activate(cpuName, "ContextMenu");
    // The memory popover was open, so ContextMenu first switches to the CPU one. The next line
    // reaches through popover(), so this has to hold.
    ASSERT_TRUE(shows(cpu));
    QMenu* menu = rig.bar.popover()->content()->moreButton()->menu();
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->pos(), at);
    menu->close();

    // Scroll does nothing.
    const QDBusMessage scrolled =
        rig.call(cpuName, itemInterface, QStringLiteral("Scroll"), {3, QStringLiteral("vertical")});
    // Shows only that the method exists and answers without an error.
    EXPECT_EQ(scrolled.type(), QDBusMessage::ReplyMessage);
}

TEST(StatusNotifierItems, RegisterAgainWhenTheWatcherRestarts) {
    using enum MenuMetric;
    SniRig rig;
    rig.fixed.prefs.setMenuMetrics({disk, cpu, temperature});
    rig.bar.rebuild();
    ASSERT_TRUE(rig.registered(3));
    const QStringList before = rig.watcher.items();

    rig.watcher.stop();
    EXPECT_TRUE(rig.watcher.items().isEmpty());
    ASSERT_TRUE(rig.watcher.start());
    ASSERT_TRUE(rig.registered(3));
    // The items keep their bus names while no watcher runs and register again in the same order.
    EXPECT_EQ(rig.watcher.items(), before);
    EXPECT_EQ(rig.property(rig.watcher.items()[0], "Id").toString(), "vellicor-disk");

    // An item removed leaves the watcher's list as its name leaves the bus.
    rig.fixed.prefs.setMenuMetrics({disk, temperature});
    rig.bar.rebuild();
    EXPECT_TRUE(rig.registered(2));
    // The two that remain keep their names and their order. Only the middle one is gone.
    EXPECT_EQ(rig.watcher.items(), (QStringList{before[0], before[2]}));
}

// SniRig does not fit here, since it starts the watcher at once, while this test needs the bar
// built before any watcher exists.
TEST(StatusNotifierItems, MoveToAWatcherThatAppearsAfterStart) {
    using enum MenuMetric;
    // No panel of this kind yet: Qt's tray icons, no labels.
    TestStatusNotifierWatcher watcher;
    FixedMonitor fixed;
    AppState app;
    ThemeSource theme;
    PanelTrayHost host;
    StatusBar bar{
        {.monitor = *fixed, .prefs = fixed.prefs, .app = app, .theme = theme, .host = host}};
    // The host only announces the change. This connection makes the bar build its items again on
    // the new kind of tray.
    QObject::connect(&host, &PanelTrayHost::switched, &bar, &StatusBar::remake);
    fixed.prefs.setMenuMetrics({memory, cpu});
    fixed.prefs.setMenuStyle(MenuStyle::value);
    bar.rebuild();
    EXPECT_FALSE(host.statusNotifier());
    EXPECT_EQ(bar.shownLabel(memory), "");

    // A panel starts: the items are made anew as StatusNotifierItems, in order, with labels.
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(spinUntil([&] { return watcher.items().size() == 2; }, 10000));
    EXPECT_TRUE(host.statusNotifier());
    EXPECT_EQ(bar.itemMetrics(), (std::vector{memory, cpu}));
    EXPECT_FALSE(bar.shownLabel(memory).isEmpty());
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher.items()[0], itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << itemInterface << QStringLiteral("Id");
    const QDBusMessage reply = watcher.connection().call(get, QDBus::BlockWithGui, 5000);
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(),
              "vellicor-memory");
}

#include "StatusNotifierTest.moc"
