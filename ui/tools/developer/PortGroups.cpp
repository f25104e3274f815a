/*
 * Collects the ports into a map by project, creating a group at its first port.
 */
#include "ui/tools/developer/PortGroups.h"

namespace vellicor {

PortGroups portsByProject(const std::vector<ListeningPort>& ports) {
    PortGroups groups;
    for (const auto& port : ports)
        groups[port.project.value_or("Other")].push_back(port);
    return groups;
}

} // namespace vellicor
