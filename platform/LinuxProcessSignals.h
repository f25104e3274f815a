#pragma once

// Signals on Linux. The process is pinned by a pidfd before its start time is read, and the
// signal goes through that pidfd, so a pid that is reused between the check and the signal
// can never receive it.

#include "platform/LinuxProcessSource.h"
#include "platform/ProcessSignals.h"

#include <filesystem>

namespace vellicor {

class LinuxProcessSignals final : public ProcessSignals {
public:
    // Reads start times from the proc tree at `procRoot`.
    explicit LinuxProcessSignals(const std::filesystem::path& procRoot = "/proc");

protected:
    std::int32_t ownPID() const override;
    bool sendIfStartedAt(std::int32_t pid, Time started, int signal) override;

private:
    LinuxProcessSource source_;
};

} // namespace vellicor
