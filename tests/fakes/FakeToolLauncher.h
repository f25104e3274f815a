#pragma once

// A launcher that starts nothing: it knows which paths are executable and records each run.
// A run that prints ends with the status given for its arguments, else `exitStatus`. Runs may
// come from several threads at once (the cleanup scan sizes folders in parallel): the record
// is kept under a lock.

#include "platform/ToolLauncher.h"

#include <map>
#include <mutex>
#include <set>

namespace vellicor {

class FakeToolLauncher final : public ToolLauncher {
public:
    struct Call {
        std::string path;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::chrono::nanoseconds timeout{};
    };

    std::set<std::string> executables;
    // What a run prints: the entry for its arguments joined by blanks, else `output`.
    std::map<std::string, std::optional<std::string>> outputFor;
    std::optional<std::string> output = std::string();
    std::map<std::string, int> exitStatusFor;
    int exitStatus = 0;
    mutable std::vector<Call> calls;
    mutable std::mutex callsLock;

    bool isExecutable(const std::string& path) const override {
        return executables.count(path) > 0;
    }
    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::nanoseconds timeout) const override {
        {
            std::lock_guard lock(callsLock);
            calls.push_back({path, arguments, environment, timeout});
        }
        std::string joined;
        for (const auto& a : arguments)
            joined += (joined.empty() ? "" : " ") + a;
        if (auto it = outputFor.find(joined); it != outputFor.end()) return it->second;
        return output;
    }
    std::optional<ToolExit> runToExit(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment,
                                      std::chrono::nanoseconds timeout) const override {
        auto printed = run(path, arguments, environment, timeout);
        if (!printed) return std::nullopt;
        std::string joined;
        for (const auto& a : arguments)
            joined += (joined.empty() ? "" : " ") + a;
        auto it = exitStatusFor.find(joined);
        return ToolExit{*printed, it != exitStatusFor.end() ? it->second : exitStatus};
    }
};

} // namespace vellicor
