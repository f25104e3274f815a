#include "platform/ProcessSignals.h"

namespace vellicor {

bool ProcessSignals::send(std::int32_t pid, const std::optional<Time>& started, int signal) {
    if (pid <= 0 || pid == ownPID() || !started) return false;
    return sendIfStartedAt(pid, *started, signal);
}

} // namespace vellicor
