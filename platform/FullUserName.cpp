#include "platform/FullUserName.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vellicor {

std::string_view gecosFullName(std::string_view gecos) {
    return gecos.substr(0, gecos.find(','));
}

LinuxFullUserName::LinuxFullUserName() : uid_(::getuid()) {}

std::string LinuxFullUserName::fullName() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? std::size_t(hint) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    // A directory service may hand back long entries: grow the buffer while it is too small.
    int error;
    while ((error = ::getpwuid_r(uid_, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !found->pw_gecos) return {};
    return std::string(gecosFullName(found->pw_gecos));
}

} // namespace vellicor
