#pragma once

// What the system probes read and run through, and the small text rules they share for tool
// output. The probes keep no state; each call reads afresh.

#include "model/SharedFolder.h"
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

// The lines of a tool's output: split at line feeds, empty lines dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

// A whole decimal number as tool output writes it: digits only, after one optional sign ("+"
// only for the unsigned form); absent when anything else is in the text or the value does not
// fit.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int64_t> parseInt64(std::string_view text);
std::optional<std::uint64_t> parseUInt64(std::string_view text);

// The last component of a path ("b" for "/a/b" and "/a/b/"; "/" for "/").
std::string lastPathComponent(std::string_view path);

} // namespace vellicor
