/*
 * Picks the agent processes out of one process list and folds the descendants of each into a
 * session. agentSessions drives the work: childrenByParent indexes the list by parent id,
 * agentTool decides which of the user's processes are agents, and a second pass drops sessions
 * whose direct parent is an agent too. The sessions left walk the index, add their descendants'
 * CPU and memory to their own, and are sorted last.
 */
#include "sampling/probes/AgentSessions.h"

#include "model/Text.h"

#include <algorithm>
#include <unordered_set>

namespace vellicor {

namespace {

// Counts descendants of all levels together, not direct children alone.
constexpr std::size_t maxChildren = 200;
// In graphemes, without the ellipsis: a command of 160 stays whole, one of 161 keeps its first 160
// and gains the ellipsis.
constexpr std::size_t maxCommandCharacters = 160;
constexpr std::string_view ellipsis = "\xE2\x80\xA6"; // U+2026

// The agent names are ASCII, and no other character lowers to an ASCII letter that one of
// them holds, so lowering ASCII alone matches the same names as full Unicode lowering.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// An absent path counts as outside a bundle, so such a process can still match by name.
bool insideAppBundle(const std::optional<std::string>& path) {
    return path && (path->find(".app/") != std::string::npos || path->ends_with(".app"));
}

// Expects a name already lowered. The prefix test lets versioned names such as "python3.12"
// through, while node and bun must match exactly.
bool isInterpreter(const std::string& name) {
    return name == "node" || name == "bun" || name.starts_with("python");
}

// Falls back to the process name when the arguments cannot be read or are empty. Only the first
// argument loses its folders: "/usr/bin/node /srv/a.js" becomes "node /srv/a.js".
std::string childCommand(const ProcessUsage& process, const ProbeContext& context) {
    auto arguments = Proc::arguments(process.pid, context.processes);
    if (!arguments || arguments->empty()) return process.name;
    std::string command = lastPathComponent((*arguments)[0]);
    for (size_t i = 1; i < arguments->size(); ++i)
        command += " " + (*arguments)[i];
    if (graphemeCount(command) > maxCommandCharacters)
        command = graphemePrefix(command, maxCommandCharacters) + std::string(ellipsis);
    return command;
}

} // namespace

const std::vector<AgentKind>& agentKinds() {
    static const std::vector<AgentKind> kinds = {
        {"claude", "Claude Code"},
        {"codex", "Codex"},
        {"cursor-agent", "Cursor Agent"},
        {"gemini", "Gemini CLI"},
        {"aider", "Aider"},
        {"opencode", "OpenCode"},
        {"amp", "Amp"},
        {"goose", "Goose"},
        {"copilot", "Copilot CLI"},
        {"droid", "Factory Droid"},
    };
    return kinds;
}

std::optional<std::string> agentTool(const ProcessUsage& process, const ProbeContext& context) {
    std::string name = lowered(process.name);
    // Tested before both ways of matching, so an app whose executable is called "claude" gives no
    // session.
    if (insideAppBundle(process.path)) return std::nullopt;
    for (const auto& kind : agentKinds())
        if (name == kind.executable) return std::string(kind.display);
    if (!isInterpreter(name)) return std::nullopt;

    auto arguments =
        Proc::arguments(process.pid, context.processes).value_or(std::vector<std::string>{});
    // The first argument is the interpreter itself; the script is the second or the third
    // (after an option such as "-m" or "run").
    for (size_t i = 1; i < std::min<size_t>(arguments.size(), 3); ++i) {
        // Dropping the folders lets "/usr/local/bin/claude" match as "claude". For "python3 -m
        // aider" the match comes at i = 2; a script further along is not looked at.
        std::string script = lowered(lastPathComponent(arguments[i]));
        for (const auto& kind : agentKinds()) {
            std::string executable = kind.executable;
            if (script == executable || script == executable + ".js" ||
                script == executable + ".mjs")
                return std::string(kind.display);
        }
    }
    return std::nullopt;
}

// The records are copied, so the result does not depend on the input's lifetime. A parent id gets
// an entry even when the parent itself is not in the list.
std::unordered_map<std::int32_t, std::vector<ProcessUsage>>
childrenByParent(const std::vector<ProcessUsage>& processes) {
    std::unordered_map<std::int32_t, std::vector<ProcessUsage>> children;
    for (const auto& p : processes)
        children[p.ppid].push_back(p);
    return children;
}

std::vector<AgentSession> agentSessions(const std::vector<ProcessUsage>& processes,
                                        const ProbeContext& context) {
    // Must stay unchanged until the walk below ends, since the stack there holds pointers into
    // these lists.
    auto children = childrenByParent(processes);
    std::vector<AgentSession> sessions;
    std::unordered_set<std::int32_t> agentPIDs;
    for (const auto& p : processes) {
        // Comes first so that no arguments are read for other users' processes.
        if (p.uid != context.uid) continue;
        auto tool = agentTool(p, context);
        if (!tool) continue;
        agentPIDs.insert(p.pid);
        // CPU and memory start as the agent's own figures; the descendants' share is added after
        // the walk.
        sessions.push_back(AgentSession{
            p.pid, *tool, Proc::cwd(p.pid, context.processes), p.started, p.cpu, p.memory, {}});
    }

    // An agent started by another agent shows inside that one's session only.
    std::erase_if(sessions, [&](const AgentSession& session) {
        // A session carries no parent id, so its record is looked up again. This needs the
        // finished set of agent ids, because a child may stand before its parent in the list.
        auto own = std::find_if(processes.begin(), processes.end(),
                                [&](const ProcessUsage& p) { return p.pid == session.pid; });
        return own != processes.end() && agentPIDs.count(own->ppid) > 0;
    });

    // Gives the lambda something lasting to refer to for a process without children.
    static const std::vector<ProcessUsage> none;
    auto childrenOf = [&](std::int32_t pid) -> const std::vector<ProcessUsage>& {
        auto it = children.find(pid);
        return it == children.end() ? none : it->second;
    };
    for (auto& session : sessions) {
        // Walks depth first, taking the last child pushed. With children A and B, and C under B,
        // the order found is B, C, A.
        std::vector<const ProcessUsage*> stack;
        for (const auto& c : childrenOf(session.pid))
            stack.push_back(&c);
        std::vector<AgentChild> found;
        // The limit also ends the walk should the parent ids form a loop.
        while (!stack.empty()) {
            const ProcessUsage* process = stack.back();
            stack.pop_back();
            if (found.size() == maxChildren) break;
            found.push_back(AgentChild{process->pid, childCommand(*process, context), process->cpu,
                                       process->memory});
            for (const auto& c : childrenOf(process->pid))
                stack.push_back(&c);
        }
        // Sums only the descendants found, so the totals agree with the children listed when the
        // limit cuts the walk short.
        double cpu = 0;
        std::uint64_t memory = 0;
        for (const auto& c : found) {
            cpu += c.cpu;
            memory += c.memory;
        }
        session.cpu = cpu + session.cpu;
        session.memory = session.memory + memory;
        session.children = std::move(found);
    }
    sortAgentSessions(sessions);
    return sessions;
}

void sortAgentSessions(std::vector<AgentSession>& sessions) {
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const AgentSession& a, const AgentSession& b) {
                         // A missing start becomes the earliest possible time, which puts it at
                         // the end of a newest-first order. Equal starts keep their input order.
                         Time ta = a.started.value_or(Time::min());
                         Time tb = b.started.value_or(Time::min());
                         return ta > tb;
                     });
}

} // namespace vellicor
