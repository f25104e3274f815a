#pragma once

// Per-process network counters held in memory: each report runs `during` (when set), then
// gives `text` and is counted.

#include "platform/ProcessTraffic.h"

#include <atomic>
#include <functional>

namespace vellicor {

class FakeProcessTraffic final : public ProcessTraffic {
public:
    std::optional<std::string> text;
    std::function<void()> during;
    std::atomic<int> reports{0};

    std::optional<std::string> report() override {
        if (during) during();
        ++reports;
        return text;
    }
};

} // namespace vellicor
