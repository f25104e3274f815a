#pragma once

// The colour of each tray metric: the colour of the page that shows it in detail, so a metric
// looks the same in the tray, its popup, the overview cards and the pages. The metrics live in
// the sampling core, which knows nothing of the kit's palette; the colours join them here.

#include "sampling/settings/MenuMetric.h"

#include <QColor>

namespace vellicor {

// Temperature and fans share the sensors page's orange.
QColor tint(MenuMetric metric);

} // namespace vellicor
