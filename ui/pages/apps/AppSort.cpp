/*
 * Gives each sort order its title on screen; the switch names every case, and the return after it
 * covers a value outside the enumeration.
 */
#include "ui/pages/apps/AppSort.h"

namespace vellicor {

QString segmentTitle(AppSort sort) {
    switch (sort) {
    case AppSort::cpu:
        return QStringLiteral("CPU");
    case AppSort::memory:
        return QStringLiteral("Memory");
    case AppSort::energy:
        return QStringLiteral("Energy");
    case AppSort::disk:
        return QStringLiteral("Disk");
    case AppSort::network:
        return QStringLiteral("Network");
    case AppSort::name:
        return QStringLiteral("Name");
    }
    return {};
}

} // namespace vellicor
