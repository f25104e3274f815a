#pragma once

// Per-process network counters: how many bytes each process has received and sent over its
// TCP sockets, as the text a per-process network tool prints.

#include <optional>
#include <string>

namespace vellicor {

class ProcessTraffic {
public:
    virtual ~ProcessTraffic() = default;

    // A header line, then one line per process: its name, ".", its id, ",", the bytes received
    // and ",", the bytes sent, both totals in decimal. Absent when the counters cannot be read.
    // Calls must not overlap.
    virtual std::optional<std::string> report() = 0;
};

} // namespace vellicor
