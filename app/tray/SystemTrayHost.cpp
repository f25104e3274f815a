#include "app/tray/SystemTrayHost.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vellicor {

namespace {

class SystemTrayItem final : public TrayItem {
public:
    explicit SystemTrayItem(const TrayItemSpec& spec) {
        icon_.setObjectName(spec.id);
        // The panel tells no point: the icon's geometry says where it stands.
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [activated = spec.activated](QSystemTrayIcon::ActivationReason r) {
                             if (r == QSystemTrayIcon::Trigger && activated) activated({});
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
    void setLabel(const QString&, const QString&) override {} // XEmbed shows icons alone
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

std::unique_ptr<TrayItem> SystemTrayHost::makeItem(const TrayItemSpec& spec) {
    return std::make_unique<SystemTrayItem>(spec);
}

} // namespace vellicor
