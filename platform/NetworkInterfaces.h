#pragma once

// Byte counters and IPv4 addresses of the network interfaces. The Linux reader takes
// /proc/net/dev under a root folder; addresses come from getifaddrs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

struct InterfaceCounters {
    std::uint64_t in = 0; // bytes received since the interface came up
    std::uint64_t out = 0;
    friend bool operator==(const InterfaceCounters&, const InterfaceCounters&) = default;
};

class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // Every interface but loopback ("lo..."), one entry per name, in the kernel's order; empty
    // when unreadable.
    virtual std::vector<std::pair<std::string, InterfaceCounters>> interfaceCounters() = 0;
    // Interface name -> IPv4 address in numeric text; the last address of an interface wins.
    virtual std::vector<std::pair<std::string, std::string>> interfaceAddresses() = 0;
};

class LinuxNetworkInterfaces : public NetworkInterfaces {
public:
    explicit LinuxNetworkInterfaces(std::filesystem::path root = "/");
    std::vector<std::pair<std::string, InterfaceCounters>> interfaceCounters() override;
    std::vector<std::pair<std::string, std::string>> interfaceAddresses() override;

private:
    std::filesystem::path root_;
};

// The counters of /proc/net/dev (received bytes, transmitted bytes) without loopback; a
// later line of the same name replaces an earlier one in place.
std::vector<std::pair<std::string, InterfaceCounters>> parseNetDev(std::string_view text);

} // namespace vellicor
