/*
 * Publishes tray items on the session bus and announces them to the watcher. `makeItem` builds an
 * `Item`, which exports its adaptor on a connection of its own, and `queue` and `registerNext`
 * then send the registrations one by one from the event loop. The item holds the current picture,
 * tooltip and label: its setters store a change and signal it through the adaptor, whose property
 * getters read the item when a panel asks. Clicks come the other way, through the adaptor's slots
 * to the callbacks in the item's spec.
 */
#include "platform/StatusNotifierHost.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <unistd.h>

namespace vellicor {

// ---- the wire types: a(iiay) pixmaps and the (sa(iiay)ss) tooltip ----

struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb; // ARGB32, each pixel in network byte order
    // Lets `setIcon` compare whole lists of pictures and stay silent when nothing changed.
    friend bool operator==(const SniPixmap&, const SniPixmap&) = default;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// The order of the fields is the wire format (iiay); the reading operator below must follow the
// same order.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

// Nothing here reads a tooltip from the bus, but `qDBusRegisterMetaType` needs both operators for
// a type.
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

} // namespace vellicor

// These must stand outside the namespace, and before the code that registers the types or uses
// them in properties.
Q_DECLARE_METATYPE(vellicor::SniPixmap)
Q_DECLARE_METATYPE(vellicor::SniToolTip)

namespace vellicor {

namespace {

// Shown by the panel only while an item has no picture of its own yet.
constexpr const char* fallbackIconName = "utilities-system-monitor";

// The static's initialiser runs once however many hosts are made.
void registerWireTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)once;
}

// Format_ARGB32 holds a pixel as one number, 0xAARRGGBB, in the machine's own byte order; turning
// it big-endian puts alpha first in memory. A pixel 0x80FF0000 is thus sent as the bytes 80 FF 00
// 00. A picture of 22 by 22 takes 22 * 22 * 4 = 1936 bytes. The size is computed as qsizetype so
// that the product doesn't overflow an int.
SniPixmap wirePixmap(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    SniPixmap p{.width = image.width(), .height = image.height(), .argb = {}};
    p.argb.resize(qsizetype(image.width()) * image.height() * 4);
    auto* out = reinterpret_cast<quint32*>(p.argb.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return p;
}

} // namespace

// ---- the D-Bus face of one item ----

class StatusNotifierAdaptor;

// One tray item, owned by whoever called `makeItem`; the host keeps plain pointers to it, which
// the destructor takes back through `forget`.
class StatusNotifierHost::Item final : public QObject, public TrayItem {
public:
    Item(StatusNotifierHost& host, const TrayItemSpec& spec, int number);
    ~Item() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setLabel(const QString& label, const QString& guide) override;
    // Empty, since nothing in the exchange with the panel says where it draws the item.
    QRect geometry() const override { return {}; }

    const QString& service() const { return service_; }
    QDBusConnection& connection() { return connection_; }
    int order() const { return spec_.order; }

    // What the adaptor serves.
    const TrayItemSpec& spec() const { return spec_; }
    const SniPixmaps& pixmaps() const { return pixmaps_; }
    const QString& toolTip() const { return toolTip_; }
    const QString& label() const { return label_; }
    const QString& guide() const { return guide_; }

private:
    StatusNotifierHost& host_;
    TrayItemSpec spec_;
    // Members are initialised in the order declared here, and `connection_` is opened with
    // `connectionName_`, so the name must stay above it.
    QString connectionName_;
    QString service_;
    QDBusConnection connection_;
    // A child of this object, which Qt deletes with it.
    StatusNotifierAdaptor* adaptor_;
    // Empty until `setIcon` yields a picture; the adaptor then answers with the fallback icon
    // name.
    SniPixmaps pixmaps_;
    QString toolTip_;
    QString label_;
    QString guide_;
};

// Serves the item's state as D-Bus properties and takes the panel's calls. The introspection text,
// the Q_PROPERTY list and the slots and signals describe one interface, so a change to one needs
// the same change in the others.
class StatusNotifierAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_CLASSINFO("D-Bus Introspection",
                "  <interface name=\"org.kde.StatusNotifierItem\">\n"
                "    <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
                "    <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                "    <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                "    <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                "    <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
                "    <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
                "    <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
                "    <property name=\"IconThemePath\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"XAyatanaLabel\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"XAyatanaLabelGuide\" type=\"s\" access=\"read\"/>\n"
                "    <property name=\"XAyatanaOrderingIndex\" type=\"u\" access=\"read\"/>\n"
                "    <method name=\"ContextMenu\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Activate\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"SecondaryActivate\">\n"
                "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <method name=\"Scroll\">\n"
                "      <arg name=\"delta\" type=\"i\" direction=\"in\"/>\n"
                "      <arg name=\"orientation\" type=\"s\" direction=\"in\"/>\n"
                "    </method>\n"
                "    <signal name=\"NewTitle\"/>\n"
                "    <signal name=\"NewIcon\"/>\n"
                "    <signal name=\"NewAttentionIcon\"/>\n"
                "    <signal name=\"NewOverlayIcon\"/>\n"
                "    <signal name=\"NewToolTip\"/>\n"
                "    <signal name=\"NewStatus\">\n"
                "      <arg name=\"status\" type=\"s\"/>\n"
                "    </signal>\n"
                "    <signal name=\"XAyatanaNewLabel\">\n"
                "      <arg name=\"label\" type=\"s\"/>\n"
                "      <arg name=\"guide\" type=\"s\"/>\n"
                "    </signal>\n"
                "  </interface>\n")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<vellicor::SniPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(QList<vellicor::SniPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(QList<vellicor::SniPixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(vellicor::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString IconThemePath READ noName)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ guide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    StatusNotifierAdaptor(StatusNotifierHost::Item* item)
        : QDBusAbstractAdaptor(item), item_(item) {
        // The item has no signals of its own to pass on; its setters emit the adaptor's directly.
        setAutoRelaySignals(false);
    }

    QString category() const { return QStringLiteral("SystemServices"); }
    QString id() const { return item_->spec().id; }
    QString title() const { return item_->spec().title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // Blank as soon as there are pixmaps, so that the fallback name doesn't compete with the
    // item's own picture.
    QString iconName() const {
        return item_->pixmaps().isEmpty() ? QString::fromLatin1(fallbackIconName) : QString();
    }
    SniPixmaps iconPixmap() const { return item_->pixmaps(); }
    QString noName() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const {
        // The whole tooltip text goes in the title field; the description stays empty.
        return {.iconName = {}, .pixmaps = {}, .title = item_->toolTip(), .text = {}};
    }
    // False tells the panel that a click should call `Activate` and not just open a menu.
    bool itemIsMenu() const { return false; }
    // An object path can't be empty on the bus, so this names one at which the item registers no
    // object. The menu is opened through `ContextMenu` instead.
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    QString label() const { return item_->label(); }
    QString guide() const { return item_->guide(); }
    // The property is unsigned, so a negative order is served as 0: -3 would otherwise become a
    // huge number. Registration still sorts by the real value.
    uint orderingIndex() const { return uint(std::max(0, item_->order())); }

public slots:
    // The panel waits for no answer beyond the call's own: what the click opens is opened
    // once the call has been answered.
    void Activate(int x, int y) { activate(x, y); }
    // Runs the same callback as `Activate`.
    void SecondaryActivate(int x, int y) { activate(x, y); }
    void ContextMenu(int x, int y) {
        if (!item_->spec().contextMenu) return;
        // The item may be destroyed before the timer fires. As the timer's context it cancels the
        // call then, and the QPointer guards the access itself.
        QTimer::singleShot(0, item_, [item = QPointer(item_), x, y] {
            if (item) item->spec().contextMenu(QPoint(x, y));
        });
    }
    // Part of the interface, so it is accepted, but it does nothing.
    void Scroll(int, const QString&) {}

signals:
    // Title, status, overlay and attention values are fixed for an item's life, so the item's
    // setters emit only the icon, tooltip and label signals.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    void activate(int x, int y) {
        if (!item_->spec().activated) return;
        QTimer::singleShot(0, item_, [item = QPointer(item_), x, y] {
            if (item) item->spec().activated(QPoint(x, y));
        });
    }

    // Also the adaptor's parent, so it is there as long as the adaptor is.
    StatusNotifierHost::Item* item_;
};

// With process id 4321 and number 2 the bus name is org.kde.StatusNotifierItem-4321-2. The
// connection name is local to Qt and must differ for each item, because `connectToBus` hands back
// the existing connection when the name is already in use.
StatusNotifierHost::Item::Item(StatusNotifierHost& host, const TrayItemSpec& spec, int number)
    : host_(host), spec_(spec),
      connectionName_(QStringLiteral("vellicor-status-notifier-%1").arg(number)),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(number)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)),
      adaptor_(new StatusNotifierAdaptor(this)) {
    // A connection of its own: every item serves the same object path.
    connection_.registerObject(QString::fromLatin1(itemPath), this,
                               QDBusConnection::ExportAdaptors);
    // The name is claimed after the object is exported, so whoever sees the name appear finds the
    // object already there.
    connection_.registerService(service_);
}

// Leaves the host's lists first, so that no later registration can reach a half-destroyed item.
StatusNotifierHost::Item::~Item() {
    host_.forget(this);
    connection_.unregisterObject(QString::fromLatin1(itemPath));
    connection_.unregisterService(service_);
    // The watcher drops the item as its name leaves the bus.
    QDBusConnection::disconnectFromBus(connectionName_);
}

// Renders the icon at each tray size. The ratio 1.0 makes the sides real pixels whatever the
// screen's scaling. An icon that gives no pixmap at any size leaves the list empty, which brings
// back the fallback name.
void StatusNotifierHost::Item::setIcon(const QIcon& icon) {
    SniPixmaps pixmaps;
    for (int side : trayIconSizes) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side), 1.0);
        if (!pixmap.isNull()) pixmaps.append(wirePixmap(pixmap.toImage()));
    }
    if (pixmaps == pixmaps_) return;
    // Stored before the signal goes out, since NewIcon carries no data and the panel reads the
    // property in answer to it.
    pixmaps_ = std::move(pixmaps);
    emit adaptor_->NewIcon();
}

void StatusNotifierHost::Item::setToolTip(const QString& text) {
    if (text == toolTip_) return;
    toolTip_ = text;
    emit adaptor_->NewToolTip();
}

// The signal carries both texts, so a change in either sends the pair.
void StatusNotifierHost::Item::setLabel(const QString& label, const QString& guide) {
    if (label == label_ && guide == guide_) return;
    label_ = label;
    guide_ = guide;
    emit adaptor_->XAyatanaNewLabel(label_, guide_);
}

// ---- the host ----

bool StatusNotifierHost::watcherPresent() {
    // The interface is null when there is no session bus, and a failed query converts to false;
    // both read as no watcher.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(QString::fromLatin1(watcherService));
}

StatusNotifierHost::StatusNotifierHost(QObject* parent)
    : QObject(parent), watcher_(QString::fromLatin1(watcherService), QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForRegistration) {
    // Must come before any item is made, since its properties can't be sent until their types are
    // known to Qt D-Bus.
    registerWireTypes();
    // A watcher that takes the name (a panel started later, or restarted) knows none of the
    // items: all of them register again, in order.
    connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // An item still waiting isn't added twice, but one whose call is under way has already
        // left `pending_` and is queued again, as that call may have gone to the old watcher.
        for (Item* item : items_)
            queue(item);
        emit watcherRegistered();
    });
}

// Items belong to the callers of `makeItem` and call `forget` on the host as they go, so they must
// all be destroyed before it.
StatusNotifierHost::~StatusNotifierHost() = default;

// The number goes up from 1 and isn't reused when an item goes, so bus and connection names stay
// distinct within this host.
std::unique_ptr<TrayItem> StatusNotifierHost::makeItem(const TrayItemSpec& spec) {
    auto item = std::make_unique<Item>(*this, spec, ++made_);
    items_.push_back(item.get());
    queue(item.get());
    return item;
}

// Both lists must let go: `registerNext` uses the pointers in `pending_`, and the next watcher to
// appear queues all those in `items_`.
void StatusNotifierHost::forget(Item* item) {
    std::erase(items_, item);
    std::erase(pending_, item);
}

// Adds the item unless it is waiting already, and starts the sending if it is idle. Items with
// orders 2, 0 and 1 made in one go are sent as 0, 1, 2, because the zero timer fires only once
// control is back in the event loop. Equal orders keep the order they were queued in.
void StatusNotifierHost::queue(Item* item) {
    if (std::find(pending_.begin(), pending_.end(), item) == pending_.end())
        pending_.push_back(item);
    // Items made together register together, in their order: a watcher lists them in the
    // order they come, and panels show them so.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Item* a, const Item* b) { return a->order() < b->order(); });
    // Stays true until `registerNext` finds the queue empty, so there is a single chain of calls;
    // a second one would break their order.
    if (!registering_) {
        registering_ = true;
        QTimer::singleShot(0, this, &StatusNotifierHost::registerNext);
    }
}

// Sends one registration and is called again by its answer, until nothing is left.
void StatusNotifierHost::registerNext() {
    if (pending_.empty()) {
        registering_ = false;
        return;
    }
    Item* item = pending_.front();
    // Taken out before the call is sent, so that a watcher appearing meanwhile can queue it anew.
    pending_.pop_front();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << item->service();
    // One at a time, each after the last was answered: the items' connections are separate,
    // and only so do their calls reach the watcher in order. No watcher: the call fails at
    // once and the item waits for one.
    auto* pending = new QDBusPendingCallWatcher(item->connection().asyncCall(call), this);
    // This fires for an error too, and the answer isn't looked at, so one failed call doesn't hold
    // up the items behind it. The handler captures the host and not the item, which may be gone by
    // then.
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                // The watcher is still emitting its signal here, so it can't be deleted on the
                // spot.
                done->deleteLater();
                registerNext();
            });
}

} // namespace vellicor

#include "StatusNotifierHost.moc"
