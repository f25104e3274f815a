/*
 * Runs a tool as a child process and collects its standard output until it ends, its timeout
 * passes or the launcher is stopped. Stopping is final: nothing clears the flag or drains the
 * eventfd, so later runs give nothing at once.
 */
#pragma once

#include "model/UniqueFd.h"
#include "platform/ToolLauncher.h"

#include <atomic>

namespace vellicor {

// Starts tools with posix_spawn: arguments only, never a shell.
class PosixToolLauncher final : public ToolLauncher {
public:
    PosixToolLauncher();

    bool isExecutable(const std::string& path) const override;
    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::nanoseconds timeout) const override;
    // A tool killed by a signal still counts as ended, with 128 plus the signal's number as its
    // code: 137 for SIGKILL.
    std::optional<ToolExit> runToExit(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment,
                                      std::chrono::nanoseconds timeout) const override;
    void stopRunning() const override;

private:
    UniqueFd stop_; // an eventfd, readable once the runs are to stop
    // Set before the eventfd is written, so a run woken by it finds the flag set.
    mutable std::atomic<bool> stopped_{false};
};

} // namespace vellicor
