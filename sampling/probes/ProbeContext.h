#pragma once

// What the system probes read and run through, and the small text rules they share for tool
// output. The probes keep no state; each call reads afresh.

#include "model/SharedFolder.h"
#include "model/TextFields.h"
#include "platform/ProcessSource.h"
#include "platform/ToolLauncher.h"
#include "sampling/Proc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace vellicor {

// Where a probe reads processes and runs tools, and who the user is: this machine and this
// user by default; tests hand in fakes.
struct ProbeContext {
    ProcessSource& processes = Proc::machineProcesses();
    const ToolLauncher& tools = Proc::machineTools();
    std::string home = userHomeFolder().string();
    std::uint32_t uid = ::getuid();
};

} // namespace vellicor
