/*
 * Gathers what can be read about one process and lays it out as labelled text. readProcessDetails
 * gives up only when the basic record is missing; a later read that fails leaves its own fields
 * absent, empty or zero. It asks the process source first and then parses one lsof run for sockets
 * and files. inspectorRows formats the finished record and reads nothing itself.
 */
#include "sampling/probes/ProcessDetails.h"

#include "model/Formatters.h"
#include "model/Text.h"
#include "sampling/collectors/KernelValues.h"

#include <pwd.h>

namespace vellicor {

namespace {

const std::string lsofProgram = "/usr/sbin/lsof";
constexpr double lsofTimeout = 8;

// The lookup can succeed with no entry found, so the result pointer is tested as well as the
// return code. The name points into the local buffer and has to be copied out before returning.
std::string userName(std::uint32_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found && found->pw_name && *found->pw_name)
        return sanitizeUtf8(found->pw_name);
    return std::to_string(uid);
}

// Keeps three states apart: an unknown value gives an empty text, not "no".
std::string yesNo(const std::optional<bool>& value) {
    if (!value) return "";
    return *value ? "yes" : "no";
}

// Adds no quoting, so an argument that holds a blank looks like two in the joined text.
std::string joinedWithBlanks(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ' ';
        out += texts[i];
    }
    return out;
}

} // namespace

std::optional<ProcessDetails> readProcessDetails(std::int32_t pid, const ProbeContext& context) {
    auto bsd = Proc::bsdInfo(pid, context.processes);
    if (!bsd) return std::nullopt;

    ProcessDetails d;
    d.pid = pid;
    d.path = Proc::path(pid, context.processes);
    d.name = d.path && !d.path->empty() ? lastPathComponent(*d.path) : bsd->name;
    d.ppid = bsd->ppid;
    // The parent may have ended already; its name then stays absent while the id is kept.
    if (auto parent = Proc::bsdInfo(bsd->ppid, context.processes)) d.parentName = parent->name;
    d.user = userName(bsd->uid);
    d.arguments = Proc::arguments(pid, context.processes).value_or(std::vector<std::string>{});
    d.directory = Proc::cwd(pid, context.processes);
    d.started = bsd->started;
    // One read gives the counters and the thread count.
    if (auto counters = context.processes.counters(pid)) {
        // Nanoseconds to seconds: 1500000000 becomes 1.5.
        d.cpuTime = counters->cpuNanos / 1e9;
        d.memory = counters->footprint;
        d.peakMemory = counters->peakFootprint;
        d.threads = counters->threads;
    }

    // "-nP" keeps addresses and ports numeric, sparing name lookups. "-Fftn" asks for one field
    // per line, each led by its tag letter: descriptor, type, name.
    auto output = Proc::run(lsofProgram, {"-nP", "-p", std::to_string(pid), "-Fftn"}, lsofTimeout,
                            context.tools);
    if (output) {
        // Only what the process holds through a descriptor (a number in the "f" field) is open:
        // lsof also lists the working and root folders, the executable and every mapped
        // library ("cwd", "rtd", "txt", "mem", "DEL"), which no descriptor holds.
        std::string type;
        // Carries over from line to line, because a file's fields arrive as separate lines with
        // the descriptor first. "f12", "tIPv4", "n*:8080" adds the port "*:8080"; "fcwd", "tDIR",
        // "n/srv" adds nothing.
        bool descriptor = false;
        for (std::string_view line : nonEmptyLines(*output)) {
            // Valid because empty lines were removed. A line with another tag, such as the process
            // id's "p", matches no branch below.
            char tag = line[0];
            std::string_view value = line.substr(1);
            if (tag == 'f') {
                descriptor = !value.empty() &&
                             value.find_first_not_of("0123456789") == std::string_view::npos;
                // Keeps a file that reports no type from taking on the type of the one before it.
                type.clear();
            } else if (tag == 't') {
                type = std::string(value);
            } else if (tag == 'n' && descriptor) {
                if (type == "IPv4" || type == "IPv6") {
                    // lsof writes a connected socket as local end, "->", remote end, so the arrow
                    // rules it out.
                    if (value.find("->") == std::string_view::npos) d.ports.emplace_back(value);
                } else if (type == "REG" || type == "DIR") {
                    d.openFiles.emplace_back(value);
                }
            }
        }
    }
    return d;
}

// The row order is fixed by this list. "Threads" and "Open files" show a number even when nothing
// could be read, in which case it is 0.
std::vector<std::pair<std::string, std::string>> inspectorRows(const ProcessDetails& d) {
    return {
        {"PID", std::to_string(d.pid)},
        {"Name", d.name},
        {"Path", d.path.value_or("")},
        {"Parent", std::to_string(d.ppid) + " " + d.parentName.value_or("")},
        {"User", d.user},
        {"Command line", joinedWithBlanks(d.arguments)},
        {"Working directory", d.directory.value_or("")},
        {"Started", d.started ? formatISO8601(*d.started) : ""},
        {"CPU time (s)", d.cpuTime ? formatFixed(*d.cpuTime, 2) : ""},
        {"Memory", d.memory ? formatBytes(static_cast<double>(*d.memory)) : ""},
        {"Peak memory", d.peakMemory ? formatBytes(static_cast<double>(*d.peakMemory)) : ""},
        {"Threads", std::to_string(d.threads)},
        {"Signing ID", d.signingID.value_or("")},
        {"Team ID", d.teamID.value_or("")},
        {"Signed by", d.authority.value_or("")},
        {"Signature valid", yesNo(d.signatureValid)},
        {"Hardened runtime", yesNo(d.hardenedRuntime)},
        {"Sandboxed", yesNo(d.sandboxed)},
        {"Listening ports", joinedWithBlanks(d.ports)},
        {"Open files", std::to_string(d.openFiles.size())},
    };
}

} // namespace vellicor
