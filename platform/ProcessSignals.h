#pragma once

// Signals to other processes, with the checks every sender needs: a signal never goes to a
// pid of 0 or below (the kernel reads those as process groups or "everyone"), never to this
// app itself, and only to the very process the caller saw. A pid read from an earlier sample
// may belong to a new process by now, so the caller names the start time it saw and the signal
// is sent only while the process under that pid still has it.

#include "model/Time.h"

#include <cstdint>
#include <optional>

namespace vellicor {

class ProcessSignals {
public:
    virtual ~ProcessSignals() = default;

    // Sends `signal` to `pid` when the pid is above 0, is not this process, and the process
    // running under it started at `started`. An unknown start time sends nothing. True when
    // the signal was delivered.
    bool send(std::int32_t pid, const std::optional<Time>& started, int signal);

protected:
    // This process's own id.
    virtual std::int32_t ownPID() const = 0;
    // Sends the signal only when the process under `pid` started at `started`; the check and
    // the signal must concern the same process.
    virtual bool sendIfStartedAt(std::int32_t pid, Time started, int signal) = 0;
};

} // namespace vellicor
