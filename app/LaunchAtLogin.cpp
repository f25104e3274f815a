/*
 * Switches starting at login on or off through one shared login item, which the query reads too.
 */
#include "app/LaunchAtLogin.h"

#include "platform/AppBundle.h"
#include "platform/XdgAutostartEntry.h"

namespace vellicor {

void setLaunchAtLogin(bool on, LoginItem& item, SystemLog& log) {
    const auto error = on ? item.registerItem() : item.unregisterItem();
    if (error) log.write("Vellicor: login item change failed: " + *error);
}

LoginItem& standardLoginItem() {
    // Allocated once and never deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static XdgAutostartEntry* entry =
        new XdgAutostartEntry(XdgAutostartEntry::standardLocation(), mainBundle().program);
    return *entry;
}

void setLaunchAtLogin(bool on) {
    setLaunchAtLogin(on, standardLoginItem(), standardSystemLog());
}

bool isLaunchAtLoginEnabled() {
    return standardLoginItem().isRegistered();
}

} // namespace vellicor
