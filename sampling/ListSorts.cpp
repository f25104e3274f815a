/*
 * Sorts app and process lists in place. The public functions only choose a key; the ordering
 * itself lives in two templates, one descending by a figure and one by name, so apps and processes
 * follow the same rules.
 */
#include "sampling/ListSorts.h"

#include "model/Text.h"

#include <algorithm>

namespace vellicor {

namespace {

// The comparison must stay strict: with >= two equal entries would each come before the other,
// which std::stable_sort does not allow.
template <class T, class Key> void sortLargestFirst(std::vector<T>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const T& a, const T& b) { return key(a) > key(b); });
}

template <class T> void sortByName(std::vector<T>& list) {
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) {
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

} // namespace

void sortAppsByCPU(std::vector<AppUsage>& apps) {
    sortLargestFirst(apps, [](const AppUsage& a) { return a.cpu; });
}

void sortAppsByMemory(std::vector<AppUsage>& apps) {
    sortLargestFirst(apps, [](const AppUsage& a) { return a.memory; });
}

void sortAppsByEnergy(std::vector<AppUsage>& apps) {
    sortLargestFirst(apps, [](const AppUsage& a) { return a.energy; });
}

void sortAppsByKey(std::vector<AppUsage>& apps, AppSortKey key) {
    switch (key) {
    case AppSortKey::name:
        sortByName(apps);
        break;
    case AppSortKey::network:
        // Both directions count together: 5 in and 1 out (6) ranks ahead of 0 in and 4 out (4).
        sortLargestFirst(apps, [](const AppUsage& a) { return a.netIn + a.netOut; });
        break;
    case AppSortKey::disk:
        sortLargestFirst(apps, [](const AppUsage& a) { return a.diskRead + a.diskWrite; });
        break;
    }
}

void sortProcessesByMemory(std::vector<ProcessUsage>& processes) {
    sortLargestFirst(processes, [](const ProcessUsage& p) { return p.memory; });
}

void sortProcessesByName(std::vector<ProcessUsage>& processes) {
    sortByName(processes);
}

void sortProcessesByCPU(std::vector<ProcessUsage>& processes) {
    sortLargestFirst(processes, [](const ProcessUsage& p) { return p.cpu; });
}

} // namespace vellicor
