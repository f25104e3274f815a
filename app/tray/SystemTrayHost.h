#pragma once

// The tray items as Qt's system tray icons, one `QSystemTrayIcon` per item.

#include "app/tray/TrayHost.h"

namespace vellicor {

class SystemTrayHost final : public TrayHost {
public:
    bool canShowIcons() const override;
    std::unique_ptr<TrayItem> makeItem(const QString& name,
                                       std::function<void()> activated) override;
};

} // namespace vellicor
