#pragma once

// On-demand probes that run one command-line tool and turn its output into records for a page:
// the running Docker containers, the installed Homebrew packages, and the processes holding
// files open on a volume. Each blocks its caller until the tool ends or times out, keeps no
// state and changes nothing.

#include "sampling/probes/ProbeContext.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// One line of `docker stats`, every field as Docker printed it.
struct DockerContainer {
    std::string id;
    std::string name;
    std::string cpu;    // "0.25%"
    std::string memory; // use and limit
    std::string net;    // network input and output
    std::string block;  // block input and output

    const std::string& identity() const { return id; }
    friend bool operator==(const DockerContainer&, const DockerContainer&) = default;
};

// One installed formula or cask.
struct BrewPackage {
    std::string name;
    std::string version;                 // the installed versions joined by single blanks
    std::optional<std::string> outdated; // the newer version, when brew lists it as outdated
    bool isCask = false;

    const std::string& identity() const { return name; }
    friend bool operator==(const BrewPackage&, const BrewPackage&) = default;
};

// One open file on a volume and the process holding it.
struct OpenFileHolder {
    std::int32_t pid = 0;
    std::string command;
    std::string file;

    std::string identity() const { return std::to_string(pid) + ":" + file; }
    friend bool operator==(const OpenFileHolder&, const OpenFileHolder&) = default;
};

// The running containers, in Docker's order. Absent when docker is not in the tool folders or
// its run gives no output at all (failed to start, timed out); empty when nothing parses.
std::optional<std::vector<DockerContainer>> dockerContainers(const ProbeContext& context = {});

// The formulae, then the casks, each with the newer version of those that are outdated.
// Absent only when brew is not in the tool folders.
std::optional<std::vector<BrewPackage>> brewPackages(const ProbeContext& context = {});

// One `brew list` run with `arguments`: a package per line.
std::vector<BrewPackage> parseBrewList(const std::vector<std::string>& arguments, bool isCask,
                                       const std::string& brew,
                                       const std::map<std::string, std::string>& newerVersions,
                                       const ProbeContext& context = {});

// The processes holding files open on the volume mounted at `mountPath`, one record per open
// file in lsof's order. Empty when lsof gives nothing.
std::vector<OpenFileHolder> volumeHolders(const std::string& mountPath,
                                          const ProbeContext& context = {});

} // namespace vellicor
