#pragma once

// Per-process TCP traffic on Linux. The kernel's socket table (netlink sock_diag) gives every
// TCP socket's bytes received and acknowledged, keyed by the socket's inode; which process
// holds a socket is only told by its descriptors (/proc/PID/fd links "socket:[inode]").
//
// Reading every descriptor link of every process is the costly part, so the inode-to-process
// map is kept between reports and descriptors are read again only when the table names a
// socket the map does not know: first in the processes already known to hold sockets (the
// usual place of a new connection), then in the others, stopping once every new socket is
// placed. A socket no readable process holds is remembered as nobody's and not looked for
// again while it lives.
//
// A process's totals are those of its open sockets plus the last counters of the sockets it
// has closed since it was first seen, so they only grow while the process lives, as the totals
// of a per-process tool do. Traffic of a connection opened and closed between two reports is
// not seen.

#include "platform/ProcessTraffic.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellicor {

// One TCP socket of the kernel's table.
struct TcpSocketCounters {
    std::uint64_t inode = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesAcked = 0; // bytes sent and acknowledged by the peer
};

// Reads one buffer of sock_diag replies, appending the sockets that have an inode and carry
// the byte counters. `More` means the dump goes on in the next buffer.
enum class SockDiagStatus { More, Done, Failed };
SockDiagStatus parseSockDiagReplies(std::string_view bytes, std::vector<TcpSocketCounters>& out);

// Every connected TCP socket of the machine, IPv4 and IPv6 (listening sockets carry no
// traffic). Absent when the table cannot be read.
std::optional<std::vector<TcpSocketCounters>> dumpTcpSockets();

class LinuxProcessTraffic final : public ProcessTraffic {
public:
    using SocketDump = std::function<std::optional<std::vector<TcpSocketCounters>>()>;

    explicit LinuxProcessTraffic(const std::filesystem::path& procRoot = "/proc",
                                 SocketDump dump = dumpTcpSockets);
    ~LinuxProcessTraffic() override;
    LinuxProcessTraffic(const LinuxProcessTraffic&) = delete;
    LinuxProcessTraffic& operator=(const LinuxProcessTraffic&) = delete;

    std::optional<std::string> report() override;

    // Descriptor links read so far: the cost of finding sockets' processes.
    std::uint64_t linksRead() const { return linksRead_; }

private:
    struct Socket {
        std::int32_t pid = 0; // 0: held by no process this user can read
        std::uint64_t received = 0;
        std::uint64_t acked = 0;
    };
    struct Holder {
        std::uint64_t startTicks = 0; // which process the id named when first seen
        std::uint64_t closedIn = 0;   // last counters of its sockets that have closed
        std::uint64_t closedOut = 0;
    };

    void place(std::unordered_set<std::uint64_t>& unknown);
    void scanDescriptors(std::int32_t pid, std::unordered_set<std::uint64_t>& unknown);
    std::vector<std::int32_t> listProcesses() const;
    std::optional<std::string> readStat(std::int32_t pid) const;

    int procFd_ = -1;
    SocketDump dump_;
    std::unordered_map<std::uint64_t, Socket> sockets_; // by inode
    std::unordered_map<std::int32_t, Holder> holders_;  // by pid
    std::uint64_t linksRead_ = 0;
};

} // namespace vellicor
