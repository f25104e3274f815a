#pragma once

// The machine's TCP sockets and the processes that hold them, on Linux: per-process traffic
// and listening ports. The kernel's socket table (netlink sock_diag) gives every TCP socket's
// state, local address and byte counters, keyed by the socket's inode; which process holds a
// socket is only told by its descriptors (/proc/PID/fd links "socket:[inode]").
//
// Reading every descriptor link of every process is the costly part, so the inode-to-process
// map is kept between reads and descriptors are read again only when the table names a socket
// the map does not know: first in the processes that are new since the previous read (a
// short-lived tool that has just connected), then in those already known to hold sockets (the
// usual place of a new connection), then in the others, newest first, stopping once every new
// connection is placed. The new processes are the ids the kernel has handed out since the
// previous read (its last id, /proc/sys/kernel/ns_last_pid); while there are few, they and
// then the known holders are tried one by one, which spares listing every process. A socket no
// readable process holds is remembered as nobody's and not looked for again while it lives.
//
// A listening socket may be held by several processes (a server and the workers it forked),
// each of which listens on the port; so a new listening socket is looked for in every process,
// and again whenever one of its holders ends. Holders that join later while none ends are not
// seen until then.
//
// A process's traffic totals are those of its open connections plus the last counters of the
// connections it has closed since it was first seen, so they only grow while the process lives.
// Traffic of a connection opened and closed between two reads is not seen.

#include "model/UniqueFd.h"
#include "platform/ListeningSockets.h"
#include "platform/ProcFiles.h"
#include "platform/ProcessTraffic.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellicor {

// One TCP socket of the kernel's table.
struct TcpSocket {
    std::uint64_t inode = 0;
    bool listening = false;
    bool ipv6 = false;
    std::array<std::uint8_t, 16> address{}; // network order; IPv4 in the first four bytes
    std::uint16_t port = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesAcked = 0; // bytes sent and acknowledged by the peer
};

// Reads one buffer of sock_diag replies, appending the sockets that have an inode: listening
// ones, and the others that carry the byte counters. `More` means the dump goes on in the next
// buffer.
enum class SockDiagStatus { More, Done, Failed };
SockDiagStatus parseSockDiagReplies(std::string_view bytes, std::vector<TcpSocket>& out);

// Which sockets a dump asks for: connected ones (every state that can carry traffic), or
// listening ones.
enum class SocketKind { Connected, Listening };

// Every TCP socket of the kind, IPv4 and IPv6. Absent when the table cannot be read.
std::optional<std::vector<TcpSocket>> dumpTcpSockets(SocketKind kind);

// The numeric text of a socket's address ("127.0.0.1", "::1").
std::string addressText(const TcpSocket& socket);

class LinuxSocketTable final : public ProcessTraffic, public ListeningSockets {
public:
    using SocketDump = std::function<std::optional<std::vector<TcpSocket>>(SocketKind)>;

    explicit LinuxSocketTable(const std::filesystem::path& procRoot = "/proc",
                              SocketDump dump = dumpTcpSockets);
    ~LinuxSocketTable() override;
    LinuxSocketTable(const LinuxSocketTable&) = delete;
    LinuxSocketTable& operator=(const LinuxSocketTable&) = delete;

    std::optional<TrafficByProcess> counters() override;
    std::vector<ListeningSocket> listening() override;

    // Descriptor links read so far: the cost of finding sockets' processes.
    std::uint64_t linksRead() const { return linksRead_; }

private:
    struct Connection {
        std::int32_t pid = 0; // 0: held by no process this user can read
        std::uint64_t received = 0;
        std::uint64_t acked = 0;
    };
    struct Holder {
        std::int32_t pid = 0;
        int descriptor = 0;
        std::uint64_t startTicks = 0; // which process the id named when found
    };
    struct Totals {
        std::uint64_t startTicks = 0; // which process the id named when first seen
        std::uint64_t closedIn = 0;   // last counters of its connections that have closed
        std::uint64_t closedOut = 0;
    };
    using Found = std::unordered_map<std::uint64_t, std::vector<Holder>>;

    // Looks for unknown connections (each placed with the first process found holding it) and
    // unknown listening sockets (every holder, so every process is read), in the order above.
    void search(std::unordered_set<std::uint64_t>& connections,
                const std::unordered_set<std::uint64_t>& listeners);
    void scanDescriptors(std::int32_t pid, std::unordered_set<std::uint64_t>& connections,
                         const std::unordered_set<std::uint64_t>& listeners, Found& found);
    // Notes the kernel's last id at the start of a read; `finishRead`, at the end of a read
    // that got the table, makes it the previous one.
    void startRead();
    void finishRead() { previousLastID_ = lastID_; }
    // How many ids were handed out between the previous read and this one; absent when unknown.
    std::optional<std::int32_t> idsHandedOut() const;
    // How long ago `pid` was handed out, counted in ids (0: the newest), as the ids wrap.
    std::int64_t age(std::int32_t pid) const;
    // Whether `pid` names a live process, not a thread of one.
    bool isProcess(std::int32_t pid) const;
    std::optional<ProcStat> readStat(std::int32_t pid) const;

    UniqueFd procFd_;
    UniqueFd lastIDFd_; // the kernel's last handed-out id
    std::int32_t idLimit_ = 0;
    std::optional<std::int32_t> lastID_;
    std::optional<std::int32_t> previousLastID_;
    SocketDump dump_;
    std::unordered_map<std::uint64_t, Connection> connections_;        // by inode
    std::unordered_map<std::uint64_t, std::vector<Holder>> listeners_; // by inode; none: nobody's
    std::unordered_map<std::int32_t, Totals> totals_;                  // by pid
    std::uint64_t linksRead_ = 0;
};

} // namespace vellicor
