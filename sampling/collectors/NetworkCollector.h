#pragma once

// Receive and send rates per network interface and in total, the kind of each interface and
// its IPv4 address, and the machine's local address.

#include "model/Snapshot.h"
#include "platform/NetworkInterfaces.h"
#include "sampling/Clock.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

class NetworkCollector {
public:
    NetworkCollector(); // this machine
    explicit NetworkCollector(std::unique_ptr<NetworkInterfaces> interfaces,
                              Clock clock = systemClock());

    NetworkStats sample();

    // The kind shown for an interface name.
    static std::string kind(std::string_view name);
    // Whether an interface's traffic counts in the totals (and may give the local address):
    // "en" and "pdp_ip" names, and the Linux names of wired, wireless and cellular ones.
    static bool countsInTotals(std::string_view name);

private:
    std::unique_ptr<NetworkInterfaces> interfaces_;
    Clock clock_;
    std::map<std::string, InterfaceCounters> previous_;
    std::optional<Time> previousTime_;
};

} // namespace vellicor
