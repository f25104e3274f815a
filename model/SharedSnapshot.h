#pragma once

// What the app publishes in "snapshot.json" for tavry and tavry-mcp: the latest reading with
// the listening ports and the running coding-agent sessions.

#include "model/Snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

// One listening TCP port of one of the user's processes.
struct ListeningPort {
    std::int32_t pid = 0;
    std::int64_t port = 0;
    std::string address; // "all interfaces" for a wildcard bind
    std::string command;
    std::optional<std::string> directory;
    std::optional<std::string> project;
    bool idle = false;

    // "812:3000"
    std::string id() const { return std::to_string(pid) + ":" + std::to_string(port); }

    static constexpr auto fields() {
        return std::make_tuple(
            field("pid", &ListeningPort::pid), field("port", &ListeningPort::port),
            field("address", &ListeningPort::address), field("command", &ListeningPort::command),
            field("directory", &ListeningPort::directory),
            field("project", &ListeningPort::project), field("idle", &ListeningPort::idle));
    }
    friend bool operator==(const ListeningPort& a, const ListeningPort& b) {
        return recordEquals(a, b);
    }
};

struct AgentChild {
    std::int32_t pid = 0;
    std::string command; // shortened command line
    double cpu = 0;
    std::uint64_t memory = 0;

    std::int32_t id() const { return pid; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("pid", &AgentChild::pid), field("command", &AgentChild::command),
            field("cpu", &AgentChild::cpu), field("memory", &AgentChild::memory));
    }
    friend bool operator==(const AgentChild& a, const AgentChild& b) { return recordEquals(a, b); }
};

struct AgentSession {
    std::int32_t pid = 0;
    std::string tool;
    std::optional<std::string> directory;
    std::optional<Time> started;
    double cpu = 0;           // the agent and all its descendants
    std::uint64_t memory = 0; // the agent and all its descendants
    std::vector<AgentChild> children;

    std::int32_t id() const { return pid; }

    static constexpr auto fields() {
        return std::make_tuple(
            field("pid", &AgentSession::pid), field("tool", &AgentSession::tool),
            field("directory", &AgentSession::directory), field("started", &AgentSession::started),
            field("cpu", &AgentSession::cpu), field("memory", &AgentSession::memory),
            field("children", &AgentSession::children));
    }
    friend bool operator==(const AgentSession& a, const AgentSession& b) {
        return recordEquals(a, b);
    }
};

struct SharedSnapshot {
    Snapshot snapshot;
    std::vector<ListeningPort> ports;
    std::vector<AgentSession> agents;

    static constexpr auto fields() {
        return std::make_tuple(field("snapshot", &SharedSnapshot::snapshot),
                               field("ports", &SharedSnapshot::ports),
                               field("agents", &SharedSnapshot::agents));
    }
};

} // namespace vellicor
