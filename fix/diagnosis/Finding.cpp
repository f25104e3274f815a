/*
 * Converts raw severity numbers and sorts findings by severity.
 */
#include "fix/diagnosis/Finding.h"

#include <algorithm>

namespace vellicor {

std::optional<Finding::Severity> severityFromRaw(std::int64_t raw) {
    // Checked before the cast: 3 passes, while 4 and -1 give nullopt.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<Finding::Severity>(raw);
}

void sortFindingsBySeverity(std::vector<Finding>& findings) {
    // Stable, so equal severities keep their order.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return static_cast<int>(a.severity) > static_cast<int>(b.severity);
    });
}

} // namespace vellicor
