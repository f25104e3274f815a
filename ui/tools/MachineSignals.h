#pragma once

// The signals the tools pages send to this machine's processes ("Stop", quitting an agent),
// through the guarded path: never to an id of 0 or less or to the app itself, and only while
// the process under the id is still the one that was listed.

namespace vellicor {

class ProcessSignals;

// Made on first use, kept for the life of the program.
ProcessSignals& machineSignals();

} // namespace vellicor
