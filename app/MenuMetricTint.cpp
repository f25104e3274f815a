/*
 * Maps a tray metric to a fixed palette colour; the switch has no default, so compiler warnings
 * can point out a metric without a case.
 */
#include "app/MenuMetricTint.h"

#include "ui/kit/Palette.h"

namespace vellicor {

QColor tint(MenuMetric metric) {
    switch (metric) {
    case MenuMetric::cpu:
        return Palette::blue();
    case MenuMetric::memory:
        return Palette::purple();
    case MenuMetric::gpu:
        return Palette::magenta();
    case MenuMetric::network:
        return Palette::teal();
    case MenuMetric::disk:
        return Palette::amber();
    case MenuMetric::battery:
        return Palette::green();
    case MenuMetric::temperature:
    case MenuMetric::fans:
        return Palette::orange();
    }
    // Reached only by a value that matches no case.
    return Palette::blue();
}

} // namespace vellicor
