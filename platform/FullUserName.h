#pragma once

// The user's full name as the user database records it: the GECOS field of the passwd entry,
// up to its first comma (the fields after it hold room and telephone numbers).

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vellicor {

class FullUserName {
public:
    virtual ~FullUserName() = default;
    // Empty when the entry has no name or cannot be read.
    virtual std::string fullName() = 0;
};

// The name part of a GECOS field: everything before the first comma.
std::string_view gecosFullName(std::string_view gecos);

class LinuxFullUserName final : public FullUserName {
public:
    // The passwd entry of `uid`, looked up through the system's name services (so directory
    // and systemd users count too); by default the user running the app.
    LinuxFullUserName();
    explicit LinuxFullUserName(uid_t uid) : uid_(uid) {}
    std::string fullName() override;

private:
    uid_t uid_;
};

} // namespace vellicor
