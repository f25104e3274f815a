#pragma once

// The six read-only tools of tavry-mcp. Five answer from "snapshot.json", read afresh on
// every call; "history" reads the minute history. Answers are plain English text for a
// language model; a tool that cannot answer throws a ToolError with the text to show.

#include "model/JsonCodec.h"
#include "model/SharedSnapshot.h"
#include "model/Time.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellicor {

struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The "tools" list of "tools/list": names, descriptions and input schemas, in offer order.
const Json& toolDefinitions();

// Runs one tool. `now` is the time the answer is for (staleness, the history period).
std::string callTool(std::string_view name, const Json& arguments, Time now);

// "snapshot.json" in the shared folder, decoded; throws ToolError when it is missing,
// unreadable or does not decode.
SharedSnapshot loadSharedSnapshot();

// "" below 61 whole seconds of age, else a line that says how old the figures are.
std::string stalenessNote(Time snapshotDate, Time now);

std::string vitalsText(const Snapshot& snapshot);
std::string topAppsText(const Snapshot& snapshot, std::string_view key, std::int64_t limit);
std::string appLine(const AppUsage& app);
std::string portLine(const ListeningPort& port);
std::string agentBlock(const AgentSession& session);
std::string processLine(const ProcessUsage& process,
                        const std::unordered_map<std::string, std::string>& appNames);
std::string findProcessText(const Snapshot& snapshot, std::string_view query);

// A JSON number holding a whole value within the signed 64-bit range.
std::optional<std::int64_t> wholeNumber(const Json& value);

} // namespace vellicor
