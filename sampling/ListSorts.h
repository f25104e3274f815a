#pragma once

// The one set of orders for app and process lists, so that every page, the menu-bar ranking,
// the diagnosis and the snapshot file agree. All are stable: equal entries keep their order,
// so rows don't swap places between redraws.

#include "model/Snapshot.h"

#include <vector>

namespace vellicor {

enum class AppSortKey { name, network, disk };

void sortAppsByCPU(std::vector<AppUsage>& apps);    // largest first
void sortAppsByMemory(std::vector<AppUsage>& apps); // largest first
void sortAppsByEnergy(std::vector<AppUsage>& apps); // largest first
// name: alphabetical ignoring case by the user's locale; network (in + out) and disk
// (read + write): largest first.
void sortAppsByKey(std::vector<AppUsage>& apps, AppSortKey key);

void sortProcessesByMemory(std::vector<ProcessUsage>& processes); // largest first
void sortProcessesByName(std::vector<ProcessUsage>& processes);   // alphabetical
void sortProcessesByCPU(std::vector<ProcessUsage>& processes);    // largest first

} // namespace vellicor
