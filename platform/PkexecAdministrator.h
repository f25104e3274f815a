#pragma once

// Administrator rights through polkit's pkexec: `pkexec PROGRAM ARGUMENTS…`, started with
// posix_spawn (no shell), standard input the null device, no other descriptor of the app
// inherited. pkexec exits with 126 when the user dismissed its dialog and 127 when the rights
// were refused; otherwise with the command's own status.

#include "platform/Administrator.h"

namespace vellicor {

class PkexecAdministrator final : public Administrator {
public:
    explicit PkexecAdministrator(std::string pkexec = "/usr/bin/pkexec");

    AdministratorResult run(const std::string& program,
                            const std::vector<std::string>& arguments) override;

    // The longest standard error kept; the rest is read and dropped.
    static constexpr std::size_t maxMessage = 16 * 1024;

private:
    std::string pkexec_;
};

} // namespace vellicor
