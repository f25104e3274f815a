#include "sampling/probes/ListeningPorts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

namespace vellicor {

namespace {

const std::string lsofProgram = "/usr/sbin/lsof";
// Numeric addresses and ports, TCP sockets in the LISTEN state only, and the process id,
// command and name fields.
const std::vector<std::string> lsofArguments = {"-nP", "-iTCP", "-sTCP:LISTEN", "-Fpcn"};
constexpr double lsofTimeout = 8;

// Entries that mark a project folder, in the order tested.
constexpr std::array<std::string_view, 7> projectMarkers = {
    ".git", "package.json", "Cargo.toml", "go.mod", "pyproject.toml", "Gemfile", "Package.swift"};

constexpr double idleBelow = 0.5; // percent of one core
constexpr int foldersExamined = 6;

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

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
    std::string homeFolder = withoutTrailingSlashes(home);
    if (dir == "/") return std::nullopt;
    if (dir == homeFolder) return std::nullopt;

    std::string folder = dir;
    for (int examined = 1;; ++examined) {
        if (hasMarker(folder)) return lastPathComponent(folder);
        if (examined == foldersExamined) break;
        std::string parent = parentOf(folder);
        if (parent == folder || parent.empty() || parent == homeFolder) break;
        folder = parent;
    }
    return lastPathComponent(dir);
}

std::optional<std::string> projectName(const std::string& directory) {
    return projectName(directory, userHomeFolder().string());
}

bool listeningPortPrecedes(const ListeningPort& a, const ListeningPort& b) {
    const std::string& keyA = a.project ? *a.project : "~";
    const std::string& keyB = b.project ? *b.project : "~";
    if (keyA == keyB) return a.port < b.port;
    // Byte order of UTF-8 is code-point order.
    return keyA < keyB;
}

void sortListeningPorts(std::vector<ListeningPort>& ports) {
    std::stable_sort(ports.begin(), ports.end(), listeningPortPrecedes);
}

std::optional<std::size_t> lastIndexOfCharacter(std::string_view text, char character) {
    size_t at = text.rfind(character);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::vector<ListeningPort> listeningPorts(const CPUByProcess& cpu, const ProbeContext& context) {
    std::vector<ListeningPort> ports;
    auto output = Proc::run(lsofProgram, lsofArguments, lsofTimeout, context.tools);
    if (!output) return ports;

    std::int32_t pid = 0;
    std::string command;
    std::set<std::string> seen;
    for (std::string_view line : nonEmptyLines(*output)) {
        char tag = line[0];
        std::string_view value = line.substr(1);
        if (tag == 'p') {
            pid = parseInt32(value).value_or(0);
        } else if (tag == 'c') {
            command = std::string(value);
        } else if (tag == 'n') {
            auto colon = lastIndexOfCharacter(value, ':');
            if (!colon) continue;
            auto port = parseInt64(value.substr(*colon + 1));
            if (!port) continue;
            std::string key = std::to_string(pid) + ":" + std::to_string(*port);
            if (seen.count(key)) continue;
            // No process has an id of 0 or below (such a socket came before any process
            // line); its path cannot be read, so it would count as the system's anyway.
            if (pid <= 0 || isSystemProcess(pid, context)) continue;
            seen.insert(key);

            std::string address(value.substr(0, *colon));
            if (address == "*") address = "all interfaces";
            auto directory = Proc::cwd(pid, context.processes);
            std::optional<std::string> project;
            if (directory) project = projectName(*directory, context.home);
            auto found = cpu.find(pid);
            double used = found == cpu.end() ? 0 : found->second;
            ports.push_back(ListeningPort{pid, *port, std::move(address), command, directory,
                                          std::move(project), used < idleBelow});
        }
    }
    sortListeningPorts(ports);
    return ports;
}

} // namespace vellicor
