#pragma once

// Running one command with administrator rights, after the desktop has asked the user for
// them. The command is a program and its arguments, never a shell line.

#include <string>
#include <vector>

namespace vellicor {

struct AdministratorResult {
    enum class Outcome {
        succeeded, // the command ran and exited with status 0
        cancelled, // the user dismissed the password dialog
        failed,    // refused, not runnable, or the command failed
    };
    Outcome outcome = Outcome::failed;
    // What the command or the elevation tool wrote to standard error, trimmed; may be empty.
    std::string message;
};

class Administrator {
public:
    virtual ~Administrator() = default;

    // Runs `program` (an absolute path) with `arguments` as root. Blocks until the user has
    // answered and the command has ended.
    virtual AdministratorResult run(const std::string& program,
                                    const std::vector<std::string>& arguments) = 0;
};

} // namespace vellicor
