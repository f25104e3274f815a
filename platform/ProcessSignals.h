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

namespace vellicor {

// True when the signal was sent.
bool signalProcess(std::int32_t pid, Time started, int signal, ProcessSource& source);

} // namespace vellicor
