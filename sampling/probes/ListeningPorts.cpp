/*
 * Turns the listening sockets into one record per process and port, leaving out system processes.
 * listeningPorts reads the sockets once, passes each through isSystemProcess, hands the process's
 * working folder to projectName and takes the idle flag from the CPU map that cpuByProcess builds
 * beforehand. Naming a project touches the file system, with up to seven markers tested in each of
 * up to six folders.
 */
#include "sampling/probes/ListeningPorts.h"

#include "model/Text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <utility>

namespace vellicor {

namespace {

// Entries that mark a project folder, in the order tested.
constexpr std::array<std::string_view, 7> projectMarkers = {
    ".git", "package.json", "Cargo.toml", "go.mod", "pyproject.toml", "Gemfile", "Package.swift"};

// The comparison is strict, so a process at exactly 0.5 is not idle.
constexpr double idleBelow = 0.5; // percent of one core
constexpr int foldersExamined = 6;

// The address as a listing of open files writes it: IPv6 in brackets, and the wildcard
// address of either family as every interface.
std::string addressOf(const ListeningSocket& socket) {
    // Must precede the bracket rule, or "::" would come out as "[::]".
    if (socket.address == "0.0.0.0" || socket.address == "::") return "all interfaces";
    if (socket.ipv6) return "[" + socket.address + "]";
    return socket.address;
}

// Keeps a lone "/" as it is, so the root folder can still be recognised: "/a//" becomes "/a", "//"
// becomes "/".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Gives "/a" for "/a/b", "/" for "/a" and for "/" itself, and an empty text when there is no
// slash. The last two results tell projectName to stop climbing.
std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool hasMarker(const std::string& folder) {
    for (std::string_view marker : projectMarkers) {
        std::error_code ec;
        std::filesystem::path entry = std::filesystem::path(folder) / marker;
        // The error code form does not throw on a folder that cannot be read; the marker then
        // counts as absent. The kind of entry is not checked, so a ".git" that is a plain file
        // counts too.
        if (std::filesystem::exists(entry, ec)) return true;
    }
    return false;
}

} // namespace

CPUByProcess cpuByProcess(const std::vector<ProcessUsage>& processes) {
    CPUByProcess cpu;
    for (const auto& p : processes)
        cpu.try_emplace(p.pid, p.cpu);
    return cpu;
}

// Each prefix ends in a slash so that it matches whole folder names: "/sbin/" does not cover
// "/sbin-local/tool".
const std::vector<std::string>& systemPathPrefixes() {
    static const std::vector<std::string> prefixes = {
        // macOS
        "/System/",
        "/usr/libexec/",
        "/usr/sbin/",
        "/sbin/",
        // Linux: the init system's daemons and the snap daemon live outside the sbin folders.
        "/usr/lib/systemd/",
        "/lib/systemd/",
        "/usr/lib/snapd/",
    };
    return prefixes;
}

bool isSystemProcess(std::int32_t pid, const ProbeContext& context) {
    auto path = Proc::path(pid, context.processes);
    if (!path) return true;
    for (const auto& prefix : systemPathPrefixes())
        if (path->starts_with(prefix)) return true;
    return false;
}

std::optional<std::string> projectName(const std::string& directory, const std::string& home) {
    std::string dir = withoutTrailingSlashes(directory);
    // The home folder is compared as text, so both paths need the same form without trailing
    // slashes.
    std::string homeFolder = withoutTrailingSlashes(home);
    if (dir == "/") return std::nullopt;
    if (dir == homeFolder) return std::nullopt;

    std::string folder = dir;
    // With home "/home/u" and a package.json in "/home/u/app", the directory "/home/u/app/src"
    // fails at 1, moves up and gives "app" at 2. Without that marker the next parent is the home
    // folder, the climb ends and the answer is "src".
    for (int examined = 1;; ++examined) {
        if (hasMarker(folder)) return lastPathComponent(folder);
        if (examined == foldersExamined) break;
        std::string parent = parentOf(folder);
        // Tested before moving up, so a marker in the home folder never names a project. The root
        // is its own parent, which ends the climb there.
        if (parent == folder || parent.empty() || parent == homeFolder) break;
        folder = parent;
    }
    return lastPathComponent(dir);
}

std::optional<std::string> projectName(const std::string& directory) {
    return projectName(directory, userHomeFolder().string());
}

bool listeningPortPrecedes(const ListeningPort& a, const ListeningPort& b) {
    // Both outcomes yield a temporary string, which the reference keeps alive until the function
    // returns.
    const std::string& keyA = a.project ? *a.project : "~";
    const std::string& keyB = b.project ? *b.project : "~";
    if (keyA == keyB) return a.port < b.port;
    // Byte order of UTF-8 is code-point order.
    return keyA < keyB;
}

void sortListeningPorts(std::vector<ListeningPort>& ports) {
    std::stable_sort(ports.begin(), ports.end(), listeningPortPrecedes);
}

std::vector<ListeningPort> listeningPorts(const CPUByProcess& cpu, ListeningSockets& sockets,
                                          const ProbeContext& context) {
    std::vector<ListeningPort> ports;
    std::set<std::pair<std::int32_t, std::uint16_t>> seen;
    for (const ListeningSocket& socket : sockets.listening()) {
        // A process that listens on one port over IPv4 and IPv6 gives one record, with the
        // address of its first socket.
        if (seen.count({socket.pid, socket.port})) continue;
        if (isSystemProcess(socket.pid, context)) continue;
        // The key holds the process as well as the port, so two processes sharing a port each get
        // a record.
        seen.insert({socket.pid, socket.port});

        auto directory = Proc::cwd(socket.pid, context.processes);
        std::optional<std::string> project;
        if (directory) project = projectName(*directory, context.home);
        auto found = cpu.find(socket.pid);
        // The map lookup must not insert: a process without an entry is taken as using 0, hence
        // idle.
        double used = found == cpu.end() ? 0 : found->second;
        ports.push_back(ListeningPort{socket.pid, socket.port, addressOf(socket),
                                      sanitizeUtf8(socket.command), directory, std::move(project),
                                      used < idleBelow});
    }
    sortListeningPorts(ports);
    return ports;
}

} // namespace vellicor
