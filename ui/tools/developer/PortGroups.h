#pragma once

// The developer page's grouping of listening ports by the project their process runs in.

#include "model/SharedSnapshot.h"

#include <map>
#include <string>
#include <vector>

namespace vellicor {

// Ports by group key: the port's project, or "Other" for a port without one (a project that is
// itself named "Other" shares that group). Each group keeps the order of the input. The keys
// are ordered by plain byte comparison, which for UTF-8 text is code-point order: case
// matters ("Zeta" before "api") and "Other" sorts like any other name.
using PortGroups = std::map<std::string, std::vector<ListeningPort>>;

PortGroups portsByProject(const std::vector<ListeningPort>& ports);

} // namespace vellicor
