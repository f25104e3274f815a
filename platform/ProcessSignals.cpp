#include "platform/ProcessSignals.h"

#include "model/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace vellicor {

bool signalProcess(std::int32_t pid, Time started, int signal, ProcessSource& source) {
    if (pid <= 0 || pid == ::getpid()) return false;
    // The descriptor holds on to the process that has the id now; if it ends and the id is
    // taken again after this point, the start time read below is the newcomer's and differs.
    const UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!fd && errno != ENOSYS) return false;
    bool sent = false;
    auto basics = source.basics(pid);
    if (basics && basics->started && *basics->started == started) {
        if (fd)
            sent = ::syscall(SYS_pidfd_send_signal, fd.get(), signal, nullptr, 0) == 0;
        else // a kernel without process descriptors: the check above is as close as it gets
            sent = ::kill(pid, signal) == 0;
    }
    return sent;
}

} // namespace vellicor

namespace vellicor {

bool ProcessSignals::send(std::int32_t pid, const std::optional<Time>& started, int signal) {
    if (pid <= 0 || pid == ownPID() || !started) return false;
    return sendIfStartedAt(pid, *started, signal);
}

} // namespace vellicor
