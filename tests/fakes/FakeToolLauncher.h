#pragma once

// A launcher that starts nothing: it knows which paths are executable and records each run.

#include "platform/ToolLauncher.h"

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
    std::optional<std::string> output = std::string();
    mutable std::vector<Call> calls;

    bool isExecutable(const std::string& path) const override {
        return executables.count(path) > 0;
    }
    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::nanoseconds timeout) const override {
        calls.push_back({path, arguments, environment, timeout});
        return output;
    }
};

} // namespace vellicor
