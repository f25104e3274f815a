#include "app/tray/PanelTrayHost.h"

namespace vellicor {

PanelTrayHost::PanelTrayHost(QObject* parent)
    : QObject(parent), statusNotifier_(StatusNotifierHost::watcherPresent()) {
    connect(&items_, &StatusNotifierHost::watcherRegistered, this, [this] {
        if (statusNotifier_) return; // the items register again by themselves
        statusNotifier_ = true;
        emit switched();
    });
}

} // namespace vellicor
