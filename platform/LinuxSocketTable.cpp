#include "platform/LinuxSocketTable.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"
#include "platform/UniqueDir.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellicor {

namespace {

// TCP states as the kernel numbers them.
constexpr unsigned stateTimeWait = 6;
constexpr unsigned stateListen = 10;
constexpr unsigned stateNewSynRecv = 12;

// Every state that can carry traffic: not listening, not the kernel's leftovers of a closed
// connection (time-wait) and not a handshake that no process holds yet.
constexpr std::uint32_t connectedStates =
    ~((1u << stateListen) | (1u << stateTimeWait) | (1u << stateNewSynRecv));
constexpr std::uint32_t listeningStates = 1u << stateListen;

// Up to this many ids handed out since the previous read are tried one by one for a new
// connection (a failed try costs a microsecond, a live one about ten); beyond it, listing every
// process (about 1.5 microseconds each) is the cheaper way to find the new ones.
constexpr std::int32_t idsTriedOneByOne = 64;
// The kernel's bound on process ids where the machine does not tell its own.
constexpr std::int32_t largestIDLimit = 4 * 1024 * 1024;

constexpr size_t receivedOffset = offsetof(tcp_info, tcpi_bytes_received);
constexpr size_t ackedOffset = offsetof(tcp_info, tcpi_bytes_acked);

std::uint64_t readU64(const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// "socket:[12345]" gives 12345.
std::optional<std::uint64_t> socketInode(std::string_view target) {
    constexpr std::string_view prefix = "socket:[";
    if (!target.starts_with(prefix) || !target.ends_with("]")) return std::nullopt;
    return parseUnsigned(target.substr(prefix.size(), target.size() - prefix.size() - 1));
}

// Sends one dump request and reads its replies. False when the kernel refused it or the
// socket failed.
template <typename Request>
bool dump(int fd, std::uint16_t type, const Request& request, std::vector<TcpSocket>& out) {
    struct {
        nlmsghdr header;
        Request request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request = request;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) < 0)
        return false;

    std::vector<char> buffer(64 * 1024);
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (static_cast<size_t>(n) > buffer.size()) return false; // cut short: counts unsure
        if (from.nl_pid != 0) continue;                           // only the kernel answers
        switch (
            parseSockDiagReplies(std::string_view(buffer.data(), static_cast<size_t>(n)), out)) {
        case SockDiagStatus::More:
            break;
        case SockDiagStatus::Done:
            return true;
        case SockDiagStatus::Failed:
            return false;
        }
    }
}

} // namespace

SockDiagStatus parseSockDiagReplies(std::string_view bytes, std::vector<TcpSocket>& out) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, at, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > left)
            return SockDiagStatus::Failed;
        if (header.nlmsg_type == NLMSG_DONE) return SockDiagStatus::Done;
        if (header.nlmsg_type == NLMSG_ERROR) return SockDiagStatus::Failed;

        size_t headerLength = NLMSG_LENGTH(0);
        // Replies carry the request's type: the per-family or the older form.
        bool isSocket =
            header.nlmsg_type == SOCK_DIAG_BY_FAMILY || header.nlmsg_type == TCPDIAG_GETSOCK;
        if (isSocket && header.nlmsg_len >= headerLength + sizeof(inet_diag_msg)) {
            inet_diag_msg diag;
            std::memcpy(&diag, at + headerLength, sizeof diag);
            TcpSocket socket;
            socket.inode = diag.idiag_inode;
            socket.listening = diag.idiag_state == stateListen;
            socket.ipv6 = diag.idiag_family == AF_INET6;
            std::memcpy(socket.address.data(), diag.id.idiag_src, socket.address.size());
            socket.port = ntohs(diag.id.idiag_sport);
            bool counted = false;
            size_t attribute = NLMSG_LENGTH(sizeof(inet_diag_msg));
            while (attribute + sizeof(rtattr) <= header.nlmsg_len) {
                rtattr a;
                std::memcpy(&a, at + attribute, sizeof a);
                if (a.rta_len < sizeof(rtattr) || attribute + a.rta_len > header.nlmsg_len) break;
                size_t payload = a.rta_len - RTA_LENGTH(0);
                const char* data = at + attribute + RTA_LENGTH(0);
                // Older kernels send a shorter record without the byte counters.
                if (a.rta_type == INET_DIAG_INFO && payload >= receivedOffset + 8 &&
                    payload >= ackedOffset + 8) {
                    socket.bytesReceived = readU64(data + receivedOffset);
                    socket.bytesAcked = readU64(data + ackedOffset);
                    counted = true;
                }
                attribute += RTA_ALIGN(a.rta_len);
            }
            // A socket without an inode belongs to no process (closing, or not yet accepted).
            if (socket.inode != 0 && (socket.listening || counted)) out.push_back(socket);
        }
        size_t step = std::min<size_t>(NLMSG_ALIGN(header.nlmsg_len), left);
        at += step;
        left -= step;
    }
    return SockDiagStatus::More;
}

std::optional<std::vector<TcpSocket>> dumpTcpSockets(SocketKind kind) {
    const UniqueFd netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!netlink) return std::nullopt;
    const int fd = netlink.get();
    // The kernel answers at once; the limit only guards against a dump that never ends.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    // For connected sockets the kernel walks its whole connection table (about 5 ms on a
    // machine with 24 GB, whatever the number of sockets); listening sockets have a small table
    // of their own. The older request form gets IPv4 and IPv6 in one walk; the per-family form
    // is the fallback.
    const std::uint32_t states = kind == SocketKind::Connected ? connectedStates : listeningStates;
    // Only connections need the record with the byte counters.
    const std::uint8_t extensions =
        kind == SocketKind::Connected ? std::uint8_t(1u << (INET_DIAG_INFO - 1)) : 0;
    std::vector<TcpSocket> sockets;
    inet_diag_req both{};
    both.idiag_family = AF_INET;
    both.idiag_states = states;
    both.idiag_ext = extensions;
    bool read = dump(fd, TCPDIAG_GETSOCK, both, sockets);
    if (!read) {
        sockets.clear();
        // A machine without IPv6 refuses that family: only both refused is a failure.
        for (std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
            inet_diag_req_v2 one{};
            one.sdiag_family = family;
            one.sdiag_protocol = IPPROTO_TCP;
            one.idiag_states = states;
            one.idiag_ext = extensions;
            read = dump(fd, SOCK_DIAG_BY_FAMILY, one, sockets) || read;
        }
    }
    if (!read) return std::nullopt;
    return sockets;
}

std::string addressText(const TcpSocket& socket) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!::inet_ntop(socket.ipv6 ? AF_INET6 : AF_INET, socket.address.data(), text, sizeof text))
        return {};
    return text;
}

namespace {

// Reads a small file of /proc whole into `buffer`; absent when it cannot be read.
template <size_t Size>
std::optional<std::string_view> readSmall(int folder, const char* path, char (&buffer)[Size]) {
    const UniqueFd fd(::openat(folder, path, O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    ssize_t n;
    do {
        n = ::read(fd.get(), buffer, Size);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return std::nullopt;
    return std::string_view(buffer, static_cast<size_t>(n));
}

} // namespace

LinuxSocketTable::LinuxSocketTable(const std::filesystem::path& procRoot, SocketDump dump)
    : dump_(std::move(dump)) {
    procFd_.reset(::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd_) return;
    lastIDFd_.reset(::openat(procFd_.get(), "sys/kernel/ns_last_pid", O_RDONLY | O_CLOEXEC));
    char text[32];
    auto limit = readSmall(procFd_.get(), "sys/kernel/pid_max", text);
    auto value = limit ? parseProcessID(trim(*limit)) : std::nullopt;
    idLimit_ = value ? *value : largestIDLimit;
}

LinuxSocketTable::~LinuxSocketTable() = default;

std::optional<ProcStat> LinuxSocketTable::readStat(std::int32_t pid) const {
    char path[32];
    std::snprintf(path, sizeof path, "%d/stat", static_cast<int>(pid));
    // The whole record fits: the name is at most 64 bytes, the numbers about 300.
    char buffer[4096];
    auto text = readSmall(procFd_.get(), path, buffer);
    if (!text) return std::nullopt;
    return parseProcStat(*text);
}

bool LinuxSocketTable::isProcess(std::int32_t pid) const {
    // A thread's id opens a folder of /proc too, holding its process's descriptors; only its
    // thread group tells them apart.
    char path[32];
    std::snprintf(path, sizeof path, "%d/status", static_cast<int>(pid));
    char buffer[4096];
    auto text = readSmall(procFd_.get(), path, buffer);
    auto group = text ? keyedValue(*text, "Tgid") : std::nullopt;
    return group && parseProcessID(*group) == pid;
}

void LinuxSocketTable::startRead() {
    lastID_.reset();
    if (!lastIDFd_) return;
    char buffer[32];
    ssize_t n = ::pread(lastIDFd_.get(), buffer, sizeof buffer, 0);
    if (n <= 0) return;
    auto id = parseUnsigned(trim(std::string_view(buffer, static_cast<size_t>(n))));
    if (id && *id < static_cast<std::uint64_t>(idLimit_)) lastID_ = static_cast<std::int32_t>(*id);
}

std::optional<std::int32_t> LinuxSocketTable::idsHandedOut() const {
    if (!lastID_ || !previousLastID_) return std::nullopt;
    return static_cast<std::int32_t>(age(*previousLastID_));
}

std::int64_t LinuxSocketTable::age(std::int32_t pid) const {
    // Without the last id, the highest id counts as the newest.
    if (!lastID_) return std::int64_t{idLimit_} - pid;
    std::int64_t back = std::int64_t{*lastID_} - pid;
    return back >= 0 ? back : back + idLimit_;
}

void LinuxSocketTable::scanDescriptors(std::int32_t pid,
                                       std::unordered_set<std::uint64_t>& connections,
                                       const std::unordered_set<std::uint64_t>& listeners,
                                       Found& found) {
    char path[32];
    std::snprintf(path, sizeof path, "%d/fd", static_cast<int>(pid));
    // Other users' descriptors are closed to this user: opening the folder fails.
    const UniqueDir dir = UniqueDir::adopt(
        UniqueFd(::openat(procFd_.get(), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!dir) return;
    std::optional<std::uint64_t> startTicks;
    while (dirent* e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;
        char target[64];
        ssize_t n = ::readlinkat(dir.fd(), e->d_name, target, sizeof target);
        ++linksRead_;
        if (n <= 0) continue;
        auto inode = socketInode(std::string_view(target, static_cast<size_t>(n)));
        if (!inode) continue;
        if (connections.erase(*inode)) {
            connections_[*inode] = Connection{pid, 0, 0};
            if (connections.empty() && listeners.empty()) break;
        } else if (listeners.count(*inode)) {
            if (!startTicks) {
                auto stat = readStat(pid);
                startTicks = stat ? stat->startTicks : 0;
            }
            auto descriptor = parseUnsigned(e->d_name).value_or(0);
            found[*inode].push_back(Holder{pid, static_cast<int>(descriptor), *startTicks});
        }
    }
}

void LinuxSocketTable::search(std::unordered_set<std::uint64_t>& connections,
                              const std::unordered_set<std::uint64_t>& listeners) {
    Found found;
    std::unordered_set<std::int32_t> tried;
    auto tryProcess = [&](std::int32_t pid) {
        tried.insert(pid);
        scanDescriptors(pid, connections, listeners, found);
        return connections.empty() && listeners.empty();
    };
    auto newestFirst = [this](std::int32_t a, std::int32_t b) { return age(a) < age(b); };

    std::vector<std::int32_t> holding;
    for (const auto& [pid, totals] : totals_)
        holding.push_back(pid);
    for (const auto& [inode, holders] : listeners_)
        for (const Holder& h : holders)
            holding.push_back(h.pid);
    std::sort(holding.begin(), holding.end());
    holding.erase(std::unique(holding.begin(), holding.end()), holding.end());
    std::sort(holding.begin(), holding.end(), newestFirst);

    // New connections, while few ids were handed out: those ids one by one, newest first, then
    // the processes known to hold sockets; so no process needs to be listed.
    const auto handedOut = idsHandedOut();
    const bool fewNew = listeners.empty() && handedOut && *handedOut <= idsTriedOneByOne;
    if (fewNew) {
        for (std::int32_t back = 0; back < *handedOut; ++back) {
            std::int32_t pid = *lastID_ - back;
            if (pid <= 0) pid += idLimit_;
            if (!isProcess(pid)) continue; // ended already, or a thread
            if (tryProcess(pid)) return;
        }
        for (std::int32_t pid : holding)
            if (!tried.count(pid) && tryProcess(pid)) return;
    }

    std::vector<std::int32_t> listing = listProcessIDs(procFd_.get());
    std::sort(listing.begin(), listing.end(), newestFirst);
    std::vector<std::int32_t> fresh, known, others;
    for (std::int32_t pid : listing) {
        if (tried.count(pid)) continue;
        if (handedOut && age(pid) < *handedOut)
            fresh.push_back(pid);
        else if (std::binary_search(holding.begin(), holding.end(), pid, newestFirst))
            known.push_back(pid);
        else
            others.push_back(pid);
    }
    for (const auto* group : {&fresh, &known, &others})
        for (std::int32_t pid : *group)
            if (tryProcess(pid)) return;

    for (std::uint64_t inode : connections)
        connections_[inode] = Connection{};
    connections.clear();
    for (std::uint64_t inode : listeners) {
        std::vector<Holder>& holders = listeners_[inode];
        holders = std::move(found[inode]);
        std::sort(holders.begin(), holders.end(), [](const Holder& a, const Holder& b) {
            return a.pid != b.pid ? a.pid < b.pid : a.descriptor < b.descriptor;
        });
    }
}

std::optional<TrafficByProcess> LinuxSocketTable::counters() {
    if (!procFd_) return std::nullopt;
    startRead();
    auto dumped = dump_(SocketKind::Connected);
    if (!dumped) return std::nullopt;

    std::unordered_map<std::uint64_t, const TcpSocket*> current;
    current.reserve(dumped->size());
    for (const auto& s : *dumped)
        current[s.inode] = &s;

    // Connections that have closed leave their last counters with their process.
    for (auto it = connections_.begin(); it != connections_.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        if (auto totals = totals_.find(it->second.pid); totals != totals_.end()) {
            totals->second.closedIn += it->second.received;
            totals->second.closedOut += it->second.acked;
        }
        it = connections_.erase(it);
    }

    std::unordered_set<std::uint64_t> unknown;
    for (const auto& [inode, socket] : current)
        if (!connections_.count(inode)) unknown.insert(inode);
    if (!unknown.empty()) search(unknown, {});

    for (const auto& [inode, socket] : current) {
        Connection& c = connections_[inode];
        c.received = socket->bytesReceived;
        c.acked = socket->bytesAcked;
    }

    TrafficByProcess open;
    for (const auto& [inode, c] : connections_) {
        if (c.pid <= 0) continue;
        TrafficCounters& sum = open[c.pid];
        sum.bytesIn += c.received;
        sum.bytesOut += c.acked;
    }
    for (const auto& [pid, totals] : totals_)
        open.try_emplace(pid);

    TrafficByProcess result;
    result.reserve(open.size());
    for (const auto& [pid, sum] : open) {
        auto stat = readStat(pid);
        if (!stat) {
            // Gone: its closed counters go with it, and any connection it shared with another
            // process is looked for again.
            totals_.erase(pid);
            std::erase_if(connections_,
                          [pid = pid](const auto& entry) { return entry.second.pid == pid; });
            continue;
        }
        auto [totals, added] = totals_.try_emplace(pid);
        if (!added && totals->second.startTicks != stat->startTicks) {
            // The id now names another process.
            totals->second.closedIn = 0;
            totals->second.closedOut = 0;
        }
        totals->second.startTicks = stat->startTicks;
        result[pid] = TrafficCounters{sum.bytesIn + totals->second.closedIn,
                                      sum.bytesOut + totals->second.closedOut};
    }
    finishRead();
    return result;
}

std::vector<ListeningSocket> LinuxSocketTable::listening() {
    if (!procFd_) return {};
    startRead();
    auto dumped = dump_(SocketKind::Listening);
    if (!dumped) return {};

    std::unordered_set<std::uint64_t> current;
    for (const auto& s : *dumped)
        current.insert(s.inode);
    std::erase_if(listeners_, [&](const auto& entry) { return !current.count(entry.first); });

    std::unordered_map<std::int32_t, std::optional<ProcStat>> stats;
    auto statOf = [&](std::int32_t pid) -> const std::optional<ProcStat>& {
        auto [it, added] = stats.try_emplace(pid);
        if (added) it->second = readStat(pid);
        return it->second;
    };

    // A socket whose holders have all been found stays placed while they all live; when one
    // has ended, its children may hold the socket now, so it is looked for again.
    std::unordered_set<std::uint64_t> unknown;
    for (std::uint64_t inode : current) {
        auto it = listeners_.find(inode);
        bool placed = it != listeners_.end() &&
                      std::all_of(it->second.begin(), it->second.end(), [&](const Holder& h) {
                          const auto& stat = statOf(h.pid);
                          return stat && stat->startTicks == h.startTicks;
                      });
        if (!placed) unknown.insert(inode);
    }
    if (!unknown.empty()) {
        std::unordered_set<std::uint64_t> noConnections;
        search(noConnections, unknown);
    }

    struct Held {
        const Holder* holder;
        const TcpSocket* socket;
    };
    std::vector<Held> held;
    for (const auto& s : *dumped)
        if (auto it = listeners_.find(s.inode); it != listeners_.end())
            for (const Holder& h : it->second)
                held.push_back(Held{&h, &s});
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
        return a.holder->pid != b.holder->pid ? a.holder->pid < b.holder->pid
                                              : a.holder->descriptor < b.holder->descriptor;
    });

    std::vector<ListeningSocket> out;
    out.reserve(held.size());
    for (const Held& h : held) {
        const auto& stat = statOf(h.holder->pid);
        if (!stat) continue; // ended while it was looked for
        out.push_back(ListeningSocket{h.holder->pid, stat->name, h.socket->ipv6,
                                      addressText(*h.socket), h.socket->port});
    }
    finishRead();
    return out;
}

} // namespace vellicor
