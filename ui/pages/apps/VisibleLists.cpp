/*
 * Turns one sample into the rows and header text of a page. Both list functions work on their own
 * copy: they trim the search text, drop the rows that don't match, then sort what is left and
 * return it. No state is held between calls, so they can run in any order.
 */
#include "ui/pages/apps/VisibleLists.h"

#include "model/Formatters.h"
#include "model/Text.h"
#include "sampling/ListSorts.h"

#include <algorithm>
#include <string>

namespace vellicor {

QString searchQuery(const QString& search) {
    return search.trimmed();
}

bool passesBackgroundFilter(const AppUsage& app) {
    // Reading and writing count together: 0.6 MiB/s of each passes as 1.2 MiB/s, though neither
    // would alone.
    return app.bundlePath.has_value() || app.cpu >= backgroundCPU ||
           app.memory >= backgroundMemory || app.diskRead + app.diskWrite >= backgroundDiskRate;
}

std::vector<AppUsage> visibleApps(std::vector<AppUsage> apps, const QString& search,
                                  bool showBackground, AppSort sort) {
    const QString query = searchQuery(search);
    // A query also finds idle background services while they are hidden, since their filter runs
    // only without one. Text of blanks alone trims to empty and counts as no query.
    if (!query.isEmpty()) {
        const CaseInsensitiveSearch needle(query.toStdString());
        std::erase_if(apps, [&](const AppUsage& a) { return !needle.foundIn(a.name); });
    } else if (!showBackground) {
        std::erase_if(apps, [](const AppUsage& a) { return !passesBackgroundFilter(a); });
    }
    switch (sort) {
    case AppSort::cpu:
        sortAppsByCPU(apps);
        break;
    case AppSort::memory:
        sortAppsByMemory(apps);
        break;
    case AppSort::energy:
        sortAppsByEnergy(apps);
        break;
    case AppSort::disk:
        sortAppsByKey(apps, AppSortKey::disk);
        break;
    case AppSort::network:
        sortAppsByKey(apps, AppSortKey::network);
        break;
    case AppSort::name:
        sortAppsByKey(apps, AppSortKey::name);
        break;
    }
    return apps;
}

std::vector<ProcessUsage> visibleProcesses(std::vector<ProcessUsage> processes,
                                           const QString& search, AppSort sort) {
    const QString query = searchQuery(search);
    if (!query.isEmpty()) {
        const std::string text = query.toStdString();
        const CaseInsensitiveSearch needle(text);
        // "12" keeps pid 12 but drops pid 123, unless that process has "12" in its name.
        std::erase_if(processes, [&](const ProcessUsage& p) {
            return !(needle.foundIn(p.name) || std::to_string(p.pid) == text);
        });
    }
    switch (sort) {
    case AppSort::name:
        sortProcessesByName(processes);
        break;
    case AppSort::memory:
        sortProcessesByMemory(processes);
        break;
    case AppSort::cpu:
    case AppSort::energy:
    case AppSort::disk:
    case AppSort::network:
        sortProcessesByCPU(processes);
        break;
    }
    return processes;
}

QString appsHeaderCounts(const Snapshot& snapshot, bool needsRights) {
    const QString counts =
        QStringLiteral("%1 apps · %2 processes · ")
            .arg(QString::number(snapshot.apps.size()), QString::number(snapshot.processes.size()));
    auto percent = [](double value) { return QString::fromStdString(formatPercent(value)); };
    if (needsRights)
        return counts +
               QStringLiteral("the system and other users %1 CPU").arg(percent(snapshot.systemCPU));
    // Held within systemCPU so that the remainder can't go negative: 5 ended out of 3.3 gives 3.3
    // and 0. The inner max keeps the upper bound at 0 or more, as std::clamp needs it not below
    // the lower one.
    const double ended = std::clamp(snapshot.endedCPU, 0.0, std::max(snapshot.systemCPU, 0.0));
    return counts + QStringLiteral("ended processes %1 · other %2 CPU")
                        .arg(percent(ended), percent(snapshot.systemCPU - ended));
}

} // namespace vellicor
