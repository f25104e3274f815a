#include "app/LaunchAtLogin.h"

#include "platform/AppBundle.h"
#include "platform/XdgAutostartEntry.h"

namespace vellicor {

void setLaunchAtLogin(bool on, LoginItem& item, SystemLog& log) {
    const auto error = on ? item.registerItem() : item.unregisterItem();
    if (error) log.write("Vellicor: login item change failed: " + *error);
}

namespace {

XdgAutostartEntry standardEntry() {
    return XdgAutostartEntry(XdgAutostartEntry::standardLocation(), mainBundle().program);
}

} // namespace

void setLaunchAtLogin(bool on) {
    auto entry = standardEntry();
    setLaunchAtLogin(on, entry, standardSystemLog());
}

bool isLaunchAtLoginEnabled() {
    return standardEntry().isRegistered();
}

} // namespace vellicor
