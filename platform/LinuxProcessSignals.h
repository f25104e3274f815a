#pragma once

// Signals to this machine's processes through `signalProcess`, with start times read from the
// proc tree.

#include "platform/LinuxProcessSource.h"
#include "platform/ProcessSignals.h"

#include <filesystem>

namespace vellicor {

class LinuxProcessSignals final : public ProcessSignals {
public:
    explicit LinuxProcessSignals(const std::filesystem::path& procRoot = "/proc");
    std::int32_t ownPID() const override;

protected:
    bool sendIfStartedAt(std::int32_t pid, Time started, int signal) override;

private:
    LinuxProcessSource source_;
};

} // namespace vellicor
