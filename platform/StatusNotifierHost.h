#pragma once

// Tray items as StatusNotifierItems of the app's own over D-Bus, for panels that host them
// (a StatusNotifierWatcher on the session bus: KDE, GNOME's app indicator extension, XFCE,
// MATE, …). Each item has a bus connection of its own, owns the name
// `org.kde.StatusNotifierItem-<pid>-<n>` and serves `/StatusNotifierItem`; it registers with
// the watcher, in the items' order, and again whenever a watcher takes the name anew (a panel
// started later, or restarted). While no watcher is there the items wait on the bus.
//
// Unlike Qt's own tray icon, the item carries the Ayatana label (the text panels show beside
// the icon), a picture at each size panels ask for, and the point the panel was clicked at.
// Every change signal is sent only when what it announces changed. Main thread only.

#include "platform/TrayHost.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <deque>
#include <vector>

namespace vellicor {

class StatusNotifierHost final : public QObject, public TrayHost {
    Q_OBJECT
public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* itemInterface = "org.kde.StatusNotifierItem";

    // Whether a StatusNotifierWatcher holds its name on the session bus now.
    static bool watcherPresent();

    explicit StatusNotifierHost(QObject* parent = nullptr);
    ~StatusNotifierHost() override;

    bool canShowIcons() const override { return true; }
    bool showsLabels() const override { return true; }
    std::unique_ptr<TrayItem> makeItem(const TrayItemSpec& spec) override;

    class Item;

signals:
    // A watcher took the name: a panel that hosts StatusNotifierItems started (or restarted).
    void watcherRegistered();

private:
    void forget(Item* item);
    void queue(Item* item);
    void registerNext();

    QDBusServiceWatcher watcher_;
    std::vector<Item*> items_;
    std::deque<Item*> pending_;
    bool registering_ = false;
    int made_ = 0;
};

} // namespace vellicor
