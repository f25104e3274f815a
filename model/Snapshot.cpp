/*
 * Makes the starting reading and scans a sample for processes with unreadable usage.
 */
#include "model/Snapshot.h"

namespace vellicor {

Snapshot Snapshot::empty() {
    Snapshot s;
    s.date = now();
    return s;
}

bool needsAdministratorRights(const Snapshot& snapshot, std::uint32_t user) {
    if (user == 0) return false;
    // The user's own ungrouped processes don't count; one of another user's settles it.
    for (const auto& p : snapshot.processes)
        if (!p.groupID && p.uid != user) return true;
    return false;
}

} // namespace vellicor
