#pragma once

// Process utilities: find a tool, run it and capture its output, and read a process's
// executable, working folder, arguments, counters and basic record, or list every process.
// Stateless; every function may be called from any thread. None throws: failure is an absent
// result or an empty list.

#include "platform/ProcessSource.h"
#include "platform/ToolLauncher.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

class Proc {
public:
    Proc() = delete;

    // Parent, owner, name and start of one process.
    using BSD = ProcessBasics;

    // The resource counters of one process since it started.
    struct Usage {
        double cpuNanos = 0;             // user plus system processor time
        std::uint64_t footprint = 0;     // bytes
        std::uint64_t peakFootprint = 0; // bytes
        std::uint64_t diskRead = 0;      // bytes
        std::uint64_t diskWrite = 0;     // bytes
        std::uint64_t energy = 0;        // nanojoules
    };

    // Where tools are looked for, in this order (each ends in "/").
    static const std::vector<std::string>& toolFolders();
    // The search path every child gets.
    static constexpr std::string_view childSearchPath =
        "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

    // This machine's processes and tool runner, shared by every caller that is not handed
    // others (tests hand in fakes).
    static ProcessSource& machineProcesses();
    static const ToolLauncher& machineTools();

    // Fixed tool paths of macOS, each with the path where Debian keeps the same tool.
    static const std::vector<std::pair<std::string, std::string>>& systemToolPaths();

    // The first executable file named `tool` in the tool folders.
    static std::optional<std::string> which(const std::string& tool);
    static std::optional<std::string> which(const std::string& tool, const ToolLauncher& launcher);

    // Runs the program at the absolute `path` with `arguments` and the app's environment (with
    // the child search path and HOMEBREW_NO_AUTO_UPDATE=1), and returns its whole standard
    // output as UTF-8 (invalid sequences replaced). Absent when the program is not executable,
    // cannot be started or `timeout` seconds pass first. Blocks the calling thread meanwhile.
    // A fixed macOS tool path that is not executable here runs Debian's tool of that name.
    static std::optional<std::string>
    run(const std::string& path, const std::vector<std::string>& arguments, double timeout);
    static std::optional<std::string> run(const std::string& path,
                                          const std::vector<std::string>& arguments, double timeout,
                                          const ToolLauncher& launcher);

    // The same run, also giving the child's exit status (output sanitized alike).
    static std::optional<ToolExit> runToExit(const std::string& path,
                                             const std::vector<std::string>& arguments,
                                             double timeout, const ToolLauncher& launcher);

    static std::optional<std::string> path(std::int32_t pid);
    static std::optional<std::string> cwd(std::int32_t pid);
    // The arguments as the process was started, the program as it was named first.
    static std::optional<std::vector<std::string>> arguments(std::int32_t pid);
    static std::optional<Usage> usage(std::int32_t pid);
    static std::optional<BSD> bsdInfo(std::int32_t pid);
    static std::vector<std::int32_t> allPIDs();

    // The same, read from `source`.
    static std::optional<std::string> path(std::int32_t pid, ProcessSource& source);
    static std::optional<std::string> cwd(std::int32_t pid, ProcessSource& source);
    static std::optional<std::vector<std::string>> arguments(std::int32_t pid,
                                                             ProcessSource& source);
    static std::optional<Usage> usage(std::int32_t pid, ProcessSource& source);
    static std::optional<BSD> bsdInfo(std::int32_t pid, ProcessSource& source);
    static std::vector<std::int32_t> allPIDs(ProcessSource& source);

    // The texts of an argument block: each zero byte ends one (two in a row give an empty
    // text); bytes after the last zero byte are one more text.
    static std::vector<std::string> argumentsFromBlock(std::string_view block);
};

} // namespace vellicor
