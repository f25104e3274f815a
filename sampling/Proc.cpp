/*
 * Finds and runs command-line tools and reads facts about processes, through a `ToolLauncher` and
 * a `ProcessSource` that do the system work. The short overloads fill in the machine's shared
 * instances and forward to the ones that take a source or launcher. A run first settles which
 * program to start, then builds the child's environment and time limit, and cleans the output to
 * UTF-8 before handing it back. The readers pass on an absent result and turn raw bytes into text.
 */
#include "sampling/Proc.h"

#include "model/Text.h"
#include "platform/LinuxProcessSource.h"
#include "platform/PosixToolLauncher.h"
#include "sampling/collectors/KernelValues.h"

#include <cmath>
#include <unistd.h>

extern char** environ;

namespace vellicor {

namespace {

ProcessSource& machine() {
    return Proc::machineProcesses();
}

const ToolLauncher& launcher() {
    return Proc::machineTools();
}

// The app's environment with the child's search path and no Homebrew self-update.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    // `environ` itself can be null, for instance after clearenv, so the pointer is tested before
    // the entry.
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        // The inherited entries are left out because both names are added below; kept, they would
        // appear twice and the child might read the old value.
        if (entry.starts_with("PATH=") || entry.starts_with("HOMEBREW_NO_AUTO_UPDATE=")) continue;
        env.emplace_back(entry);
    }
    env.push_back("PATH=" + std::string(Proc::childSearchPath));
    env.push_back("HOMEBREW_NO_AUTO_UPDATE=1");
    return env;
}

} // namespace

ProcessSource& Proc::machineProcesses() {
    // Keeps no descriptors between calls, so it is shared by every thread.
    static LinuxProcessSource source;
    return source;
}

const ToolLauncher& Proc::machineTools() {
    // A local static is made on the first call, and C++ lets just one thread make it while others
    // wait.
    static const PosixToolLauncher launcher;
    return launcher;
}

const std::vector<std::pair<std::string, std::string>>& Proc::systemToolPaths() {
    static const std::vector<std::pair<std::string, std::string>> paths = {
        {"/usr/sbin/lsof", "/usr/bin/lsof"},
    };
    return paths;
}

const std::vector<std::string>& Proc::toolFolders() {
    static const std::vector<std::string> folders = {
        "/opt/homebrew/bin/",
        "/home/linuxbrew/.linuxbrew/bin/",
        "/usr/local/bin/",
        "/usr/bin/",
        "/usr/sbin/",
        "/Applications/Docker.app/Contents/Resources/bin/",
        "/bin/",
        "/sbin/",
        "/snap/bin/",
    };
    return folders;
}

std::optional<std::string> Proc::which(const std::string& tool) {
    return which(tool, launcher());
}

std::optional<std::string> Proc::which(const std::string& tool, const ToolLauncher& launcher) {
    // The folder order decides between copies: a tool in both /usr/bin/ and /usr/sbin/ is taken
    // from /usr/bin/. The name is appended as it is, so each folder needs its closing slash.
    for (const auto& folder : toolFolders()) {
        std::string candidate = folder + tool;
        if (launcher.isExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Proc::run(const std::string& path,
                                     const std::vector<std::string>& arguments, double timeout) {
    return run(path, arguments, timeout, launcher());
}

namespace {

// The program a run starts: the path itself, or Debian's tool for a fixed macOS path that is
// not executable here; none when neither is.
const std::string* programFor(const std::string& path, const ToolLauncher& launcher) {
    // The result points at the caller's string or into the static table, so it must not be used
    // after `path` is gone.
    if (launcher.isExecutable(path)) return &path;
    // Bound by reference on purpose: `&linuxPath` must point into the lasting table, and a copy
    // made for the loop would be gone on return.
    for (const auto& [macPath, linuxPath] : Proc::systemToolPaths())
        if (path == macPath && launcher.isExecutable(linuxPath)) return &linuxPath;
    return nullptr;
}

std::chrono::nanoseconds limitFor(double timeout) {
    // A time-out that is not a positive number allows no time; a year is as good as forever.
    double seconds = timeout > 0 ? std::min(timeout, 365.0 * 86400) : 0;
    // The cap also keeps the conversion in range: a year is about 3.2e16 nanoseconds, while 64
    // bits hold about 9.2e18. A time-out of 0.25 gives 250,000,000; NaN fails the comparison above
    // and gives 0.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
}

} // namespace

std::optional<std::string> Proc::run(const std::string& path,
                                     const std::vector<std::string>& arguments, double timeout,
                                     const ToolLauncher& launcher) {
    const std::string* program = programFor(path, launcher);
    if (!program) return std::nullopt;
    // The environment is built anew for each run, so a change to the app's own variables reaches
    // the next child.
    auto output = launcher.run(*program, arguments, childEnvironment(), limitFor(timeout));
    if (!output) return std::nullopt;
    return sanitizeUtf8(*output);
}

std::optional<ToolExit> Proc::runToExit(const std::string& path,
                                        const std::vector<std::string>& arguments, double timeout,
                                        const ToolLauncher& launcher) {
    const std::string* program = programFor(path, launcher);
    if (!program) return std::nullopt;
    auto ended = launcher.runToExit(*program, arguments, childEnvironment(), limitFor(timeout));
    if (!ended) return std::nullopt;
    // Only the text is replaced; the rest of the record stays as the launcher gave it.
    ended->output = sanitizeUtf8(ended->output);
    return ended;
}

std::optional<std::string> Proc::path(std::int32_t pid) {
    return path(pid, machine());
}
std::optional<std::string> Proc::cwd(std::int32_t pid) {
    return cwd(pid, machine());
}
std::optional<std::vector<std::string>> Proc::arguments(std::int32_t pid) {
    return arguments(pid, machine());
}
std::optional<Proc::Usage> Proc::usage(std::int32_t pid) {
    return usage(pid, machine());
}
std::optional<Proc::BSD> Proc::bsdInfo(std::int32_t pid) {
    return bsdInfo(pid, machine());
}
std::vector<std::int32_t> Proc::allPIDs() {
    return allPIDs(machine());
}

std::optional<std::string> Proc::path(std::int32_t pid, ProcessSource& source) {
    auto raw = source.executablePath(pid);
    if (!raw || raw->empty()) return std::nullopt;
    return stringFromCBuffer(*raw);
}

std::optional<std::string> Proc::cwd(std::int32_t pid, ProcessSource& source) {
    auto raw = source.workingFolder(pid);
    if (!raw) return std::nullopt;
    std::string text = stringFromCBuffer(*raw);
    // Tested after the conversion, so a buffer that holds bytes but converts to no text is absent
    // too.
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::vector<std::string>> Proc::arguments(std::int32_t pid, ProcessSource& source) {
    auto block = source.commandLine(pid);
    // An absent block and an empty one differ: the empty block gives a list with no arguments, not
    // an absent result.
    if (!block) return std::nullopt;
    return argumentsFromBlock(*block);
}

std::optional<Proc::Usage> Proc::usage(std::int32_t pid, ProcessSource& source) {
    auto c = source.counters(pid);
    if (!c) return std::nullopt;
    // Filled by position, so the order must match the fields of `Usage`; the compiler would not
    // notice two of the 64-bit counters changing places.
    return Usage{c->cpuNanos, c->footprint, c->peakFootprint, c->diskRead, c->diskWrite, c->energy};
}

std::optional<Proc::BSD> Proc::bsdInfo(std::int32_t pid, ProcessSource& source) {
    auto b = source.basics(pid);
    if (!b) return std::nullopt;
    b->name = stringFromCBuffer(b->name);
    return b;
}

std::vector<std::int32_t> Proc::allPIDs(ProcessSource& source) {
    std::vector<std::int32_t> pids = source.pids();
    // Zero and negative numbers name no single process; kill, for one, takes them as process
    // groups.
    std::erase_if(pids, [](std::int32_t pid) { return pid <= 0; });
    return pids;
}

std::vector<std::string> Proc::argumentsFromBlock(std::string_view block) {
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find('\0', at);
        if (end == std::string_view::npos) end = block.size();
        texts.push_back(stringFromCBuffer(block.substr(at, end - at)));
        // Skips the zero byte. For "ls", two zero bytes and "-l", `at` goes 0, 3, 4, 7 and the
        // texts are "ls", "" and "-l". A zero byte at the very end leaves `at` at the size, so no
        // empty text follows it.
        at = end + 1;
    }
    return texts;
}

} // namespace vellicor
