#pragma once

// Finds the coding agents (command-line AI assistants) the user runs and, for each session,
// the processes it started with the summed CPU and memory of the whole session. Works on a
// snapshot's process list, reading only arguments and working folders; runs no tool and keeps
// no state.

#include "model/SharedSnapshot.h"
#include "sampling/probes/ProbeContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vellicor {

// The agents known by executable name, with the name shown for each, in the order matched.
struct AgentKind {
    const char* executable;
    const char* display;
};
const std::vector<AgentKind>& agentKinds();

// The display name of the agent a process runs: by its own name, or by the script an
// interpreter (node, bun, python…) was started with. None for programs inside an app bundle.
std::optional<std::string> agentTool(const ProcessUsage& process, const ProbeContext& context = {});

// The processes under each parent id, each list in the order of the input.
std::unordered_map<std::int32_t, std::vector<ProcessUsage>>
childrenByParent(const std::vector<ProcessUsage>& processes);

// The user's agent sessions, newest first, each with at most 200 descendants. An agent
// started by another agent shows only inside that agent's session.
std::vector<AgentSession> agentSessions(const std::vector<ProcessUsage>& processes,
                                        const ProbeContext& context = {});

// Newest first, stably; sessions without a start time last.
void sortAgentSessions(std::vector<AgentSession>& sessions);

} // namespace vellicor
