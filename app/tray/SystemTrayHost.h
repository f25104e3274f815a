#pragma once

// The tray items as Qt's system tray icons, one `QSystemTrayIcon` per item: the host for
// panels without a StatusNotifierWatcher (XEmbed), where no label shows beside an icon.

#include "platform/TrayHost.h"

namespace vellicor {

class SystemTrayHost final : public TrayHost {
public:
    bool canShowIcons() const override;
    bool showsLabels() const override { return false; }
    std::unique_ptr<TrayItem> makeItem(const TrayItemSpec& spec) override;
};

} // namespace vellicor
