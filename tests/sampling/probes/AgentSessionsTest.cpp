/*
 * Exercises the search for coding agents in a process list and the sessions built from it. Each
 * test lists processes by hand, puts what the list lacks (arguments and working folders) into a
 * Kernel, and passes both on through a ProbeContext. agentTool decides whether one process is an
 * agent; agentSessions links processes by parent id, gathers the descendants and adds up their
 * figures. The Kernel must outlive the context made from it, since it owns the fakes that the
 * context is built on.
 */
#include "sampling/probes/AgentSessions.h"

#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"
#include "model/Text.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// The user the contexts are made for and the default owner in usage(), so a process belongs to
// that user unless a test says otherwise.
constexpr std::uint32_t kUser = 501;

Time at(int seconds) {
    return Time{} + std::chrono::seconds(1'700'000'000 + seconds);
}

// The defaults stand for a process whose start time and path are unknown; a test names just the
// figures it depends on.
ProcessUsage usage(std::int32_t pid, std::int32_t ppid, std::string name, double cpu = 0,
                   std::uint64_t memory = 0, std::optional<Time> started = std::nullopt,
                   std::uint32_t uid = kUser, std::optional<std::string> path = std::nullopt) {
    ProcessUsage p;
    p.pid = pid;
    p.ppid = ppid;
    p.name = std::move(name);
    p.path = std::move(path);
    p.uid = uid;
    p.cpu = cpu;
    p.memory = memory;
    p.started = started;
    return p;
}

// Packs arguments as one string with a zero byte after each, the last included: {"sh", "-c"}
// becomes "sh\0-c\0". The zero is added as a char, because a "\0" literal would be taken as an
// empty string.
std::string block(const std::vector<std::string>& arguments) {
    std::string out;
    for (const auto& a : arguments)
        out += a + '\0';
    return out;
}

// The fake kernel side: arguments and working folders by pid.
struct Kernel {
    FakeProcessSource source;
    FakeToolLauncher launcher;

    void arguments(std::int32_t pid, const std::vector<std::string>& args) {
        fake(pid).commandLine = block(args);
    }
    void cwd(std::int32_t pid, std::string folder) { fake(pid).cwd = std::move(folder); }
    ProbeContext context() { return ProbeContext{source, launcher, "/home/u", kUser}; }

private:
    // Adds an empty process on first use and returns a reference to the stored one, so arguments
    // and folder can be set for one pid in either order without one wiping out the other.
    FakeProcess& fake(std::int32_t pid) {
        if (!source.processes.count(pid)) source.add(pid, FakeProcess{});
        return source.processes[pid];
    }
};

std::vector<std::int32_t> pidsOf(const std::vector<AgentChild>& children) {
    std::vector<std::int32_t> pids;
    for (const auto& c : children)
        pids.push_back(c.pid);
    return pids;
}

} // namespace

TEST(AgentSessions, RecognisesAgentsByNameOrScript) {
    using Args = std::optional<std::vector<std::string>>;
    struct Case {
        std::string name;
        std::optional<std::string> path;
        Args arguments;
        std::optional<std::string> tool;
    };
    // Letter case does not matter, but the name must match whole: "claude-helper" is no agent. For
    // an interpreter, a script is found as the first argument or the second, as in "-m aider" and
    // "run codex.mjs", with folder and extension dropped; as the third, after "--a --b", it is
    // not. A path with a component ending in ".app" rules the process out, whichever way it would
    // have matched.
    const Case cases[] = {
        {"Claude", "/home/u/.local/bin/claude", std::nullopt, "Claude Code"},
        {"claude", "/Applications/Claude.app/Contents/MacOS/claude", std::nullopt, std::nullopt},
        {"claude", "/opt/Claude.app", std::nullopt, std::nullopt},
        {"droid", std::nullopt, std::nullopt, "Factory Droid"},
        {"claude-helper", std::nullopt, std::nullopt, std::nullopt},
        {"node", std::nullopt, Args({"node", "/usr/lib/node_modules/x/cursor-agent.js"}),
         "Cursor Agent"},
        {"node", std::nullopt, Args({"node", "--a", "--b", "/usr/bin/claude"}), std::nullopt},
        {"node", std::nullopt, Args({"node", "/x/CLAUDE"}), "Claude Code"},
        {"python3.12", std::nullopt, Args({"python3.12", "-m", "aider"}), "Aider"},
        {"bun", std::nullopt, Args({"bun", "run", "codex.mjs"}), "Codex"},
        {"node", std::nullopt, Args({"node", "server.js"}), std::nullopt},
        {"node", std::nullopt, std::nullopt, std::nullopt},
        {"deno", std::nullopt, Args({"deno", "claude"}), std::nullopt},
        // an interpreter inside an app bundle is no agent either
        {"node", "/Applications/Editor.app/Contents/node", Args({"node", "claude"}), std::nullopt},
    };
    for (const auto& c : cases) {
        // A new Kernel for each case, as all of them use pid 10 and arguments left from an earlier
        // case would change the result.
        Kernel kernel;
        if (c.arguments) kernel.arguments(10, *c.arguments);
        auto p = usage(10, 1, c.name, 0, 0, std::nullopt, kUser, c.path);
        EXPECT_EQ(agentTool(p, kernel.context()), c.tool) << c.name << " " << c.path.value_or("");
    }
}

TEST(AgentSessions, SessionWithDescendantsAndTheirSums) {
    Kernel kernel;
    kernel.cwd(100, "/home/u/code/shop");
    kernel.arguments(101, {"/bin/sh", "-c", "npm test"});
    kernel.arguments(102, {"/usr/bin/git", "status", "/usr/bin/x"});
    kernel.arguments(200, {"codex"});
    // The tree is 100 -> {101 -> 102, 103, 200 -> 201}. Process 200 would be an agent by itself,
    // but here it counts as a child of 100; process 300 has uid 0 and so gets no session for user
    // 501.
    const std::vector<ProcessUsage> processes = {
        usage(1, 0, "init"),
        usage(100, 1, "claude", 1.5, 100, at(10)),
        usage(101, 100, "sh", 2, 10),
        usage(102, 101, "git", 0.25, 20),
        usage(103, 100, "node", 0, 30), // arguments unreadable: its name shows
        usage(200, 100, "codex", 4, 40, at(30)),
        usage(201, 200, "rg", 1, 5),
        usage(300, 1, "claude", 9, 9, at(50), 0), // another user's agent
    };
    auto sessions = agentSessions(processes, kernel.context());
    ASSERT_EQ(sessions.size(), 1u) << "an agent under an agent has no session of its own";
    const auto& s = sessions[0];
    EXPECT_EQ(s.pid, 100);
    EXPECT_EQ(s.tool, "Claude Code");
    EXPECT_EQ(s.directory, "/home/u/code/shop");
    EXPECT_EQ(s.started, at(10));
    // Depth first, the last-listed child of each process first.
    EXPECT_EQ(pidsOf(s.children), (std::vector<std::int32_t>{200, 201, 103, 101, 102}));
    // The program's path is cut to its last component while later arguments stay whole:
    // "/usr/bin/git" becomes "git", but "/usr/bin/x" remains. Index 1, pid 201, has no arguments
    // either and is not checked here.
    EXPECT_EQ(s.children[0].command, "codex");
    EXPECT_EQ(s.children[2].command, "node");
    EXPECT_EQ(s.children[3].command, "sh -c npm test");
    EXPECT_EQ(s.children[4].command, "git status /usr/bin/x");
    // The sums take in the agent itself: 1.5 of its own plus 7.25 from its children makes 8.75.
    // These fractions are exact in binary, so the order of adding cannot upset the comparison.
    EXPECT_EQ(s.cpu, 4 + 1 + 0 + 2 + 0.25 + 1.5);
    EXPECT_EQ(s.memory, 100u + 10 + 20 + 30 + 40 + 5);
}

TEST(AgentSessions, ChildrenStopAtTwoHundred) {
    struct Case {
        const char* what;
        std::vector<ProcessUsage> processes;
    };
    // The agent has no load of its own and each child brings 1 and 2, so the sums tell how many
    // children were counted.
    std::vector<ProcessUsage> wide = {usage(100, 1, "claude", 0, 0)};
    for (int i = 0; i < 250; ++i)
        wide.push_back(usage(1000 + i, 100, "worker", 1, 2));
    // Parent ids that form a loop below the agent.
    std::vector<ProcessUsage> loop = {usage(100, 1, "claude"), usage(500, 501, "a", 1, 2),
                                      usage(501, 500, "b", 1, 2), usage(502, 100, "c", 1, 2)};
    // Without this second entry for pid 500 the loop would hang loose, since 500 and 501 name only
    // each other as parent. With it the walk goes 100 -> 502 -> 500 -> 501 -> 500 and on, and
    // nothing but the limit ends it.
    loop.push_back(usage(500, 502, "a", 1, 2));
    const Case cases[] = {{"250 descendants", wide}, {"a loop of parent ids", loop}};
    for (const auto& c : cases) {
        Kernel kernel;
        auto sessions = agentSessions(c.processes, kernel.context());
        ASSERT_EQ(sessions.size(), 1u) << c.what;
        // The limit holds for the sums as well: 200 children give 200 * 1 and 200 * 2, and the
        // other 50 of the wide case add nothing.
        EXPECT_EQ(sessions[0].children.size(), 200u) << c.what;
        EXPECT_EQ(sessions[0].cpu, 200) << c.what;
        EXPECT_EQ(sessions[0].memory, 400u) << c.what;
    }
}

TEST(AgentSessions, LongCommandsAreShortenedByCharacters) {
    const std::string accented = "e\xCC\x81"; // one character, three bytes
    struct Case {
        std::string argument; // after the program name "x " (2 characters)
        std::string command;
    };
    // The limit is 160 characters. 2 + 158 = 160 stays whole; 2 + 159 = 161 is cut to 160 and gets
    // an ellipsis, which is the three bytes at the end. The accented text is 2 + 158 * 3 = 476
    // bytes but still 160 characters, so a limit counted in bytes would fail here.
    const Case cases[] = {
        {std::string(158, 'a'), "x " + std::string(158, 'a')},
        {std::string(159, 'a'), "x " + std::string(158, 'a') + "\xE2\x80\xA6"},
        {[&] {
             std::string s;
             for (int i = 0; i < 158; ++i)
                 s += accented;
             return s;
         }(),
         [&] {
             std::string s = "x ";
             for (int i = 0; i < 158; ++i)
                 s += accented;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        Kernel kernel;
        kernel.arguments(101, {"/usr/bin/x", c.argument});
        auto sessions =
            agentSessions({usage(100, 1, "claude"), usage(101, 100, "x")}, kernel.context());
        ASSERT_EQ(sessions.size(), 1u);
        ASSERT_EQ(sessions[0].children.size(), 1u);
        EXPECT_EQ(sessions[0].children[0].command, c.command);
        // 161 is the 160 characters kept plus the ellipsis.
        EXPECT_LE(graphemeCount(sessions[0].children[0].command), 161u);
    }
}

TEST(AgentSessions, NewestFirstUndatedLast) {
    Kernel kernel;
    const std::vector<ProcessUsage> processes = {
        usage(10, 1, "aider", 0, 0, std::nullopt),
        usage(11, 1, "codex", 0, 0, at(5)),
        usage(12, 1, "gemini", 0, 0, at(9)),
        usage(13, 1, "goose", 0, 0, at(5)),
    };
    // Pids 11 and 13 started at the same time and keep their order from the list; 10 has no start
    // time and goes last.
    auto sessions = agentSessions(processes, kernel.context());
    std::vector<std::int32_t> order;
    for (const auto& s : sessions)
        order.push_back(s.pid);
    EXPECT_EQ(order, (std::vector<std::int32_t>{12, 11, 13, 10}));
    // No working folder was set for any pid, and a session is still made, with its directory left
    // empty.
    EXPECT_EQ(sessions[0].directory, std::nullopt);
}
