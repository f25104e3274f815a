#include "platform/LinuxProcessSignals.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace vellicor {

LinuxProcessSignals::LinuxProcessSignals(const std::filesystem::path& procRoot)
    : source_(procRoot) {}

std::int32_t LinuxProcessSignals::ownPID() const {
    return ::getpid();
}

bool LinuxProcessSignals::sendIfStartedAt(std::int32_t pid, Time started, int signal) {
    // While the pidfd is open the pid cannot be handed to another process, so the start time
    // read next belongs to the process the signal goes to. Kernels without pidfds (before
    // 5.3) fall back to a plain kill after the check.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0 && errno != ENOSYS) return false; // gone, or not ours to see
    const auto basics = source_.basics(pid);
    bool sent = false;
    if (basics && basics->started == started) {
        sent = fd >= 0 ? ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0
                       : ::kill(pid, signal) == 0;
    }
    if (fd >= 0) ::close(fd);
    return sent;
}

} // namespace vellicor
