#pragma once

// The order in which tavry and tavry-mcp rank apps: stable, largest first, by "memory",
// "energy", "disk" (read + write), "network" (in + out), and by CPU for any other key.

#include "model/Snapshot.h"

#include <string_view>
#include <vector>

namespace vellicor {

// The figure apps are ranked by for `key`, largest first.
using AppRank = double (*)(const AppUsage&);
AppRank appRank(std::string_view key);

void sortApps(std::vector<AppUsage>& apps, std::string_view key);

} // namespace vellicor
