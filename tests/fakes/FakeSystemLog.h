#pragma once

#include "platform/SystemLog.h"

#include <string>
#include <vector>

namespace vellicor {

// A system log that keeps its lines.
class FakeSystemLog final : public SystemLog {
public:
    std::vector<std::string> lines;
    void write(std::string_view message) override { lines.emplace_back(message); }
};

} // namespace vellicor
