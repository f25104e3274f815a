/*
 * Runs docker, brew and lsof through Proc, each under its own time limit, and parses what they
 * print line by line into records. Docker and brew are looked up in the context's tools first, and
 * a missing one gives an absent result; lsof is called by a fixed path, so its absence shows only
 * as a run without output. The brew probe makes three runs: the first builds a map from name to
 * newer version, which parseBrewList then consults for the formulae and again for the casks. A
 * line that does not have the expected form is skipped, so one bad line does not cost the rest.
 */
#include "sampling/probes/ToolProbes.h"

#include "model/TextFields.h"

#include <nlohmann/json.hpp>

namespace vellicor {

namespace {

constexpr double dockerTimeout = 15;
constexpr double brewOutdatedTimeout = 60;
constexpr double brewListTimeout = 30;
constexpr double lsofTimeout = 15;
const std::string lsofProgram = "/usr/sbin/lsof";

// The type is checked before get, which would throw on a number or null. A missing or non-string
// field becomes "", so the container is still listed with that field blank.
std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

// Joins the pieces from index `from` on; when there are none, as for a line holding only a name,
// the result is "".
std::string joined(const std::vector<std::string_view>& pieces, size_t from) {
    std::string out;
    for (size_t i = from; i < pieces.size(); ++i) {
        if (i > from) out += ' ';
        out += pieces[i];
    }
    return out;
}

} // namespace

std::optional<std::vector<DockerContainer>> dockerContainers(const ProbeContext& context) {
    auto docker = Proc::which("docker", context.tools);
    if (!docker) return std::nullopt;
    // "--no-stream" makes docker print one sample and end; without it the command would keep
    // refreshing until the timeout. The format gives one JSON object per line.
    auto output = Proc::run(*docker, {"stats", "--no-stream", "--format", "{{json .}}"},
                            dockerTimeout, context.tools);
    if (!output) return std::nullopt;

    std::vector<DockerContainer> containers;
    for (std::string_view line : nonEmptyLines(*output)) {
        // The false turns exceptions off: a malformed line comes back as a discarded value, which
        // the next check skips.
        auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.is_object()) continue;
        containers.push_back(DockerContainer{textOf(json, "ID"), textOf(json, "Name"),
                                             textOf(json, "CPUPerc"), textOf(json, "MemUsage"),
                                             textOf(json, "NetIO"), textOf(json, "BlockIO")});
    }
    return containers;
}

std::optional<std::vector<BrewPackage>> brewPackages(const ProbeContext& context) {
    auto brew = Proc::which("brew", context.tools);
    if (!brew) return std::nullopt;

    // A failed or timed-out run counts as no output, so the packages are still listed, only
    // without newer versions.
    std::string outdated =
        Proc::run(*brew, {"outdated", "--verbose"}, brewOutdatedTimeout, context.tools)
            .value_or("");
    // "wget (1.21.3) < 1.21.4": the name is the first word before the separator.
    std::map<std::string, std::string> newer;
    for (std::string_view line : nonEmptyLines(outdated)) {
        // For "wget (1.21.3) < 1.21.4" the parts are "wget (1.21.3)" and "1.21.4", which stores
        // newer["wget"] = "1.21.4". A line that does not split into exactly two parts is left out.
        auto parts = splitOn(line, " < ");
        if (parts.size() != 2) continue;
        auto names = splitWords(parts[0]);
        if (names.empty()) continue;
        newer[std::string(names[0])] = std::string(parts[1]);
    }

    auto packages =
        parseBrewList({"list", "--formula", "--versions"}, false, *brew, newer, context);
    auto casks = parseBrewList({"list", "--cask", "--versions"}, true, *brew, newer, context);
    packages.insert(packages.end(), casks.begin(), casks.end());
    return packages;
}

// Turns "wget 1.21.3 1.21.4" into the name "wget" and the version "1.21.3 1.21.4". A failed run
// gives an empty list, so the formulae survive a failure of the cask run and the other way round.
std::vector<BrewPackage> parseBrewList(const std::vector<std::string>& arguments, bool isCask,
                                       const std::string& brew,
                                       const std::map<std::string, std::string>& newerVersions,
                                       const ProbeContext& context) {
    std::string output = Proc::run(brew, arguments, brewListTimeout, context.tools).value_or("");
    std::vector<BrewPackage> packages;
    for (std::string_view line : nonEmptyLines(output)) {
        auto pieces = splitWords(line);
        if (pieces.empty()) continue;
        std::string name(pieces[0]);
        std::optional<std::string> outdated;
        if (auto it = newerVersions.find(name); it != newerVersions.end()) outdated = it->second;
        packages.push_back(BrewPackage{name, joined(pieces, 1), std::move(outdated), isCask});
    }
    return packages;
}

// "+f" makes lsof take the path as a mounted file system rather than a single file, and "-nP"
// spares it the lookups of host and port names.
std::vector<OpenFileHolder> volumeHolders(const std::string& mountPath,
                                          const ProbeContext& context) {
    std::vector<OpenFileHolder> holders;
    // The path goes last, after "--", so one that begins with "-" is not read as an option.
    auto output =
        Proc::run(lsofProgram, {"-nP", "-Fpcn", "+f", "--", mountPath}, lsofTimeout, context.tools);
    if (!output) return holders;

    // With -F, lsof prints one field per line, tagged by its first letter, and names a process
    // once before its files. So pid and command carry over from line to line: "p812", "cvim",
    // "n/mnt/a", "n/mnt/b" give two records, both for process 812 and "vim".
    std::int32_t pid = 0;
    std::string command;
    for (std::string_view line : nonEmptyLines(*output)) {
        // Reading the first character relies on nonEmptyLines leaving out empty lines.
        char tag = line[0];
        std::string_view value = line.substr(1);
        if (tag == 'p') {
            // An id that does not parse becomes 0, which makes the check below drop that process's
            // files.
            pid = parseInt32(value).value_or(0);
        } else if (tag == 'c') {
            command = std::string(value);
        } else if (tag == 'n') {
            // Each holder gets a "Quit" button: a file under no real process (before any
            // process line, or under an id that is not a positive number) is left out, so
            // no signal can reach process 0 (the caller's whole group) or below.
            if (pid <= 0) continue;
            holders.push_back(OpenFileHolder{pid, command, std::string(value)});
        }
    }
    return holders;
}

} // namespace vellicor
