#include "app/tray/SystemTrayHost.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vellicor {

namespace {

class SystemTrayItem final : public TrayItem {
public:
    SystemTrayItem(const QString& name, std::function<void()> activated) {
        icon_.setObjectName(name);
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [activated = std::move(activated)](QSystemTrayIcon::ActivationReason r) {
                             if (r == QSystemTrayIcon::Trigger) activated();
                         });
        // Shown at once: panels place items in the order they come. The picture is drawn just
        // after; until then the item holds a clear one, as Qt warns of an item shown without.
        QPixmap clear(22, 22);
        clear.fill(Qt::transparent);
        icon_.setIcon(QIcon(clear));
        icon_.show();
    }

    void setIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void setToolTip(const QString& text) override { icon_.setToolTip(text); }
    QRect geometry() const override { return icon_.geometry(); }

private:
    QSystemTrayIcon icon_;
};

} // namespace

bool SystemTrayHost::canShowIcons() const {
    // Without a display the app runs on the offscreen platform, where no panel ever appears.
    // With one, a panel that is not there yet may still come (a panel started after the
    // app, at login): Qt shows the icons once it does.
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

std::unique_ptr<TrayItem> SystemTrayHost::makeItem(const QString& name,
                                                   std::function<void()> activated) {
    return std::make_unique<SystemTrayItem>(name, std::move(activated));
}

} // namespace vellicor
