#pragma once

// Runs command-line tools as child processes: the one way the app starts another program.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// How a run that finished ended.
struct ToolExit {
    std::string output; // everything the child wrote to standard output
    int status = 0;     // its exit status, or 128 plus the number of the signal that ended it
};

class ToolLauncher {
public:
    virtual ~ToolLauncher() = default;

    // True for an existing file that this user may execute.
    virtual bool isExecutable(const std::string& path) const = 0;

    // Runs the program at the absolute `path` with `arguments` (after the program itself) and
    // exactly the `environment` given ("NAME=value" texts). Standard input is the null device,
    // standard error is discarded, and no other descriptor of the app reaches the child.
    // Returns the bytes the child wrote to standard output, once the output has ended and the
    // child has exited; nothing when it could not be started or the time-out passed first,
    // after which the child is sent SIGTERM and reaped.
    virtual std::optional<std::string> run(const std::string& path,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& environment,
                                           std::chrono::nanoseconds timeout) const = 0;

    // The same run, also telling how the child ended, for callers that must not take a
    // failed command for a successful one.
    virtual std::optional<ToolExit> runToExit(const std::string& path,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment,
                                              std::chrono::nanoseconds timeout) const = 0;

    // Cuts every run short as if its time-out had passed, those under way and those asked
    // for later: the app is ending, and waits for the work that runs tools before its
    // services go. Any thread.
    virtual void stopRunning() const {}
};

} // namespace vellicor
