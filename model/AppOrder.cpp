/*
 * Ranks apps by the figure a key names; sortApps fetches the ranking function once and uses it for
 * every comparison.
 */
#include "model/AppOrder.h"

#include <algorithm>

namespace vellicor {

AppRank appRank(std::string_view key) {
    if (key == "memory") return [](const AppUsage& a) { return static_cast<double>(a.memory); };
    if (key == "energy") return [](const AppUsage& a) { return a.energy; };
    if (key == "disk") return [](const AppUsage& a) { return a.diskRead + a.diskWrite; };
    if (key == "network") return [](const AppUsage& a) { return a.netIn + a.netOut; };
    return [](const AppUsage& a) { return a.cpu; };
}

void sortApps(std::vector<AppUsage>& apps, std::string_view key) {
    const AppRank rank = appRank(key);
    // Stable, so apps with equal figures, such as several at zero, keep the order they had.
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const AppUsage& a, const AppUsage& b) { return rank(a) > rank(b); });
}

} // namespace vellicor
