#pragma once

// Which processes listen on TCP ports.

#include <cstdint>
#include <string>
#include <vector>

namespace vellicor {

// One listening TCP socket as one process holds it; a socket that several processes share
// (a server and the workers it forked) gives one record for each.
struct ListeningSocket {
    std::int32_t pid = 0;
    std::string command; // the kernel's short name of the process, as it gives it (raw bytes)
    bool ipv6 = false;
    std::string address; // numeric ("127.0.0.1", "::1"); "0.0.0.0" or "::" for every interface
    std::uint16_t port = 0;
    friend bool operator==(const ListeningSocket&, const ListeningSocket&) = default;
};

class ListeningSockets {
public:
    virtual ~ListeningSockets() = default;

    // The listening sockets of the processes this user can read, in the order of the process
    // ids and, within one process, of its descriptors. Empty when the socket table cannot be
    // read. Calls must not overlap.
    virtual std::vector<ListeningSocket> listening() = 0;
};

} // namespace vellicor
