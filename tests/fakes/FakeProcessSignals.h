#pragma once

// Signals into a table held in memory: `running` is the start time of each live pid, `sent`
// records every signal that got through the shared checks, in order.

#include "platform/ProcessSignals.h"

#include <map>
#include <utility>
#include <vector>

namespace vellicor {

class FakeProcessSignals final : public ProcessSignals {
public:
    std::int32_t self = 900;
    std::map<std::int32_t, Time> running;
    std::vector<std::pair<std::int32_t, int>> sent; // pid, signal

    std::int32_t ownPID() const override { return self; }

protected:
    bool sendIfStartedAt(std::int32_t pid, Time started, int signal) override {
        auto it = running.find(pid);
        if (it == running.end() || it->second != started) return false;
        sent.emplace_back(pid, signal);
        return true;
    }
};

} // namespace vellicor
