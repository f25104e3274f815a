#pragma once

// Administrator rights that are never asked for: each command is recorded and answered with
// the next scripted result (success once the script runs out).

#include "platform/Administrator.h"

#include <deque>

namespace vellicor {

class FakeAdministrator final : public Administrator {
public:
    struct Call {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<Call> calls;
    std::deque<AdministratorResult> results;

    AdministratorResult run(const std::string& program,
                            const std::vector<std::string>& arguments) override {
        calls.push_back({program, arguments});
        if (results.empty()) return {AdministratorResult::Outcome::succeeded, ""};
        auto result = results.front();
        results.pop_front();
        return result;
    }
};

} // namespace vellicor
