#pragma once

// What the apps page lists: the apps of the grouped table and the processes of the flat one,
// filtered by the search text and the "Background services" switch and put in the chosen
// order, afresh from each sample; and the counts in the page's header, which always describe
// the whole sample.

#include "model/Snapshot.h"
#include "ui/pages/apps/AppSort.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace vellicor {

// From these figures on, an app that is no app bundle counts as busy enough to list while
// background services are hidden: percent of one core, bytes, bytes per second read + written.
inline constexpr double backgroundCPU = 2.0;
inline constexpr std::uint64_t backgroundMemory = 314'572'800; // 300 MiB
inline constexpr double backgroundDiskRate = 1'048'576.0;      // 1 MiB/s

// The search text as it is matched: blanks and line breaks cut from both ends.
QString searchQuery(const QString& search);

// True when the app is listed while background services are hidden and nothing is searched
// for: it is an app bundle, or busy enough by one of the figures above.
bool passesBackgroundFilter(const AppUsage& app);

// The grouped table's apps: with a query, those whose name contains it (ignoring case);
// without one, all of them when `showBackground` is on, else those that pass the background
// filter. Ordered by `sort`, largest first (name: alphabetical), ties in the sample's order.
std::vector<AppUsage> visibleApps(std::vector<AppUsage> apps, const QString& search,
                                  bool showBackground, AppSort sort);

// The flat table's processes: with a query, those whose name contains it (ignoring case) or
// whose pid written out is the query exactly. Ordered by name, by memory, or (every other
// sort, which a process has no figure for) by CPU; ties in the sample's order.
std::vector<ProcessUsage> visibleProcesses(std::vector<ProcessUsage> processes,
                                           const QString& search, AppSort sort);

// "42 apps · 615 processes · the system and other users 3.3% CPU" when some processes'
// figures are refused to the user (`needsRights`), else "42 apps · 615 processes · ended
// processes 3.1% · other 0.2% CPU": the processor time no listed process accounts for, told
// apart.
QString appsHeaderCounts(const Snapshot& snapshot, bool needsRights);

} // namespace vellicor
