#pragma once

// Sending a signal to a process the app saw in an earlier sample. A process id is reused once
// its process has ended, so the id alone may name a stranger by now: the signal goes out only
// while the process holding the id still has the start time the sample recorded. The check
// and the signal are made through a process descriptor, so the id cannot change hands between
// them. No signal is ever sent to an id of 0 or less (a process group or every process) or to
// the app itself.

#include "model/Time.h"
#include "platform/ProcessSource.h"

#include <cstdint>
#include <optional>

namespace vellicor {

// True when the signal was sent.
bool signalProcess(std::int32_t pid, Time started, int signal, ProcessSource& source);

// The same rules behind an interface, for the services that signal processes (the Monitor's
// quit), so that tests can stand in a table for the machine.
class ProcessSignals {
public:
    virtual ~ProcessSignals() = default;

    // Sends `signal` to `pid` when the pid is above 0, is not this process, and the process
    // running under it started at `started`. An unknown start time sends nothing. True when
    // the signal was delivered.
    bool send(std::int32_t pid, const std::optional<Time>& started, int signal);

    // This process's own id.
    virtual std::int32_t ownPID() const = 0;

protected:
    // Sends the signal only when the process under `pid` started at `started`; the check and
    // the signal must concern the same process.
    virtual bool sendIfStartedAt(std::int32_t pid, Time started, int signal) = 0;
};

} // namespace vellicor
