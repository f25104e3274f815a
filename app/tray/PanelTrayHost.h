#pragma once

// The tray host the app runs with on a display: the app's own StatusNotifierItems while a
// panel's watcher is on the session bus, Qt's tray icons (XEmbed) while none is. A watcher
// that appears later (a panel started after the app, at login) takes the items over: the host
// switches, and says so, and the items are made anew on it. A watcher that leaves changes
// nothing: the items wait on the bus for the next.

#include "app/tray/SystemTrayHost.h"
#include "platform/StatusNotifierHost.h"

#include <QObject>

namespace vellicor {

class PanelTrayHost final : public QObject, public TrayHost {
    Q_OBJECT
public:
    explicit PanelTrayHost(QObject* parent = nullptr);

    bool canShowIcons() const override { return true; }
    bool showsLabels() const override { return active().showsLabels(); }
    std::unique_ptr<TrayItem> makeItem(const TrayItemSpec& spec) override {
        return active().makeItem(spec);
    }

    // Whether the items are StatusNotifierItems.
    bool statusNotifier() const { return statusNotifier_; }

signals:
    // The items made so far are on the old host: they must be made anew.
    void switched();

private:
    const TrayHost& active() const {
        return statusNotifier_ ? static_cast<const TrayHost&>(items_) : embedded_;
    }
    TrayHost& active() { return statusNotifier_ ? static_cast<TrayHost&>(items_) : embedded_; }

    StatusNotifierHost items_;
    SystemTrayHost embedded_;
    bool statusNotifier_;
};

} // namespace vellicor
