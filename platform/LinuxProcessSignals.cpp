/*
 * Answers from the running system: the own pid comes from the kernel, and sending passes the
 * expected start time to `signalProcess`.
 */
#include "platform/LinuxProcessSignals.h"

#include <unistd.h>

namespace vellicor {

LinuxProcessSignals::LinuxProcessSignals(const std::filesystem::path& procRoot)
    : source_(procRoot) {}

std::int32_t LinuxProcessSignals::ownPID() const {
    return ::getpid();
}

bool LinuxProcessSignals::sendIfStartedAt(std::int32_t pid, Time started, int signal) {
    return signalProcess(pid, started, signal, source_);
}

} // namespace vellicor
