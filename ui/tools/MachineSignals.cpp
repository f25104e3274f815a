/*
 * Hands out one LinuxProcessSignals, never deleted, so the reference outlives static destruction.
 */
#include "ui/tools/MachineSignals.h"

#include "platform/LinuxProcessSignals.h"

namespace vellicor {

ProcessSignals& machineSignals() {
    static auto* machine = new LinuxProcessSignals;
    return *machine;
}

} // namespace vellicor
