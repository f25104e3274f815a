#pragma once

#include "platform/ToolLauncher.h"

namespace vellicor {

// Starts tools with posix_spawn: arguments only, never a shell.
class PosixToolLauncher final : public ToolLauncher {
public:
    bool isExecutable(const std::string& path) const override;
    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::nanoseconds timeout) const override;
    std::optional<ToolExit> runToExit(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment,
                                      std::chrono::nanoseconds timeout) const override;
};

} // namespace vellicor
