#pragma once

// One-line messages for the system log, where a user who wonders why something did not happen
// can find them (the journal).

#include <string_view>

namespace vellicor {

class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void write(std::string_view message) = 0;
};

// The system log through syslog(3).
SystemLog& standardSystemLog();

} // namespace vellicor
