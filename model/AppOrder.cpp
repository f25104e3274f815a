#include "model/AppOrder.h"

#include <algorithm>

namespace vellicor {

void sortApps(std::vector<AppUsage>& apps, std::string_view key) {
    auto byKey = [&](auto value) {
        std::stable_sort(apps.begin(), apps.end(),
                         [&](const AppUsage& a, const AppUsage& b) { return value(a) > value(b); });
    };
    if (key == "memory")
        byKey([](const AppUsage& a) { return static_cast<double>(a.memory); });
    else if (key == "energy")
        byKey([](const AppUsage& a) { return a.energy; });
    else if (key == "disk")
        byKey([](const AppUsage& a) { return a.diskRead + a.diskWrite; });
    else if (key == "network")
        byKey([](const AppUsage& a) { return a.netIn + a.netOut; });
    else
        byKey([](const AppUsage& a) { return a.cpu; });
}

} // namespace vellicor
