#include "app/StatusBar.h"

#include "sampling/settings/Prefs.h"

#include <algorithm>

namespace vellicor {

StatusBar& StatusBar::shared() {
    static StatusBar* bar = new StatusBar;
    return *bar;
}

std::vector<std::string> StatusBar::itemIdentifiersFor(const std::vector<MenuMetric>& metrics) {
    std::vector<std::string> ids;
    for (MenuMetric m : metrics) {
        std::string id(rawValue(m));
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    if (ids.empty()) ids.emplace_back(rawValue(MenuMetric::cpu));
    return ids;
}

void StatusBar::rebuild() {
    items_ = itemIdentifiersFor(Prefs::shared().menuMetrics());
    refresh();
}

void StatusBar::refresh() {
    if (items_.empty()) return;
    // Drawing the items' images and tooltips comes with the tray icons.
}

} // namespace vellicor
