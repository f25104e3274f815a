/*
 * Turns cumulative interface counters into rates per interface and for the machine. Each sample
 * matches fresh counters by name with those kept from the previous call, then replaces the kept
 * counters and their time together. The name alone decides an interface's label and, through a
 * separate prefix list, whether it adds to the totals. The local address is picked before the list
 * is sorted by total traffic, so it follows the order of the source.
 */
#include "sampling/collectors/NetworkCollector.h"

#include <algorithm>
#include <chrono>

namespace vellicor {

NetworkCollector::NetworkCollector()
    : NetworkCollector(std::make_unique<LinuxNetworkInterfaces>()) {}

NetworkCollector::NetworkCollector(std::unique_ptr<NetworkInterfaces> interfaces, Clock clock)
    : interfaces_(std::move(interfaces)), clock_(std::move(clock)) {}

std::string NetworkCollector::kind(std::string_view name) {
    struct Row {
        bool exact;
        std::string_view pattern;
        std::string_view kind;
    };
    static constexpr Row rows[] = {
        {true, "en0", "Wi-Fi / Ethernet"},
        {false, "en", "Ethernet / Thunderbolt"},
        {false, "utun", "VPN / Tunnel"},
        {false, "ipsec", "VPN / Tunnel"},
        {false, "bridge", "Bridge"},
        {false, "awdl", "AirDrop / Low-latency"},
        {false, "llw", "AirDrop / Low-latency"},
        {false, "pdp_ip", "Cellular"},
        // Linux names
        {false, "wl", "Wi-Fi"},
        {false, "eth", "Ethernet"},
        {false, "ww", "Cellular"},
    };
    // The first match wins, so the exact row must stay ahead of its prefix: "en0" gives "Wi-Fi /
    // Ethernet", while "enp3s0" falls through to "Ethernet / Thunderbolt".
    for (const auto& row : rows)
        if (row.exact ? name == row.pattern : name.starts_with(row.pattern))
            return std::string(row.kind);
    return "Other";
}

// Tunnel and bridge traffic usually crosses a physical interface too, so adding those names here
// would count the same bytes twice.
bool NetworkCollector::countsInTotals(std::string_view name) {
    for (std::string_view prefix : {"en", "pdp_ip", "eth", "wl", "ww"})
        if (name.starts_with(prefix)) return true;
    return false;
}

NetworkStats NetworkCollector::sample() {
    auto counters = interfaces_->interfaceCounters();
    auto addresses = interfaces_->interfaceAddresses();
    const Time t = clock_();

    double interval = 0.1;
    if (previousTime_) {
        double dt = std::chrono::duration<double>(t - *previousTime_).count();
        interval = dt >= 0.1 ? dt : 0.1;
    }

    NetworkStats r;
    for (const auto& [name, c] : counters) {
        double inRate = 0, outRate = 0;
        auto before = previous_.find(name);
        // An interface with no earlier counter keeps rate 0; otherwise its whole lifetime total
        // would appear as traffic of one interval.
        if (previousTime_ && before != previous_.end()) {
            inRate = c.in >= before->second.in ? double(c.in - before->second.in) / interval : 0;
            outRate =
                c.out >= before->second.out ? double(c.out - before->second.out) / interval : 0;
        }
        // A silent interface is left out of the result but still stored below, so its first bytes
        // get a rate: 0, then 5000 bytes 2 s later, gives 2500 per second.
        if (c.in == 0 && c.out == 0) continue;
        InterfaceStats s;
        s.name = name;
        s.kind = kind(name);
        // There is no early exit, so the last address listed for a name is the one kept.
        for (const auto& [n, a] : addresses)
            if (n == name) s.address = a;
        s.inRate = inRate;
        s.outRate = outRate;
        s.totalIn = c.in;
        s.totalOut = c.out;
        if (countsInTotals(name)) {
            r.inRate += inRate;
            r.outRate += outRate;
        }
        r.interfaces.push_back(std::move(s));
    }

    // Clearing first forgets interfaces that have gone; one that returns later starts afresh
    // instead of being measured against an old counter.
    previous_.clear();
    for (const auto& [name, c] : counters)
        previous_[name] = c;
    previousTime_ = t;

    for (const auto& s : r.interfaces) {
        if (countsInTotals(s.name) && s.address) {
            r.localAddress = s.address;
            break;
        }
    }
    // The sums are taken as doubles: two 64-bit counters may add up past 2^64.
    std::stable_sort(r.interfaces.begin(), r.interfaces.end(), [](const auto& a, const auto& b) {
        return double(a.totalIn) + double(a.totalOut) > double(b.totalIn) + double(b.totalOut);
    });
    return r;
}

} // namespace vellicor
