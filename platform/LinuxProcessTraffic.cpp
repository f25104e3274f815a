#include "platform/LinuxProcessTraffic.h"

#include "model/Text.h"
#include "platform/FileSystem.h"
#include "platform/ProcFiles.h"
#include "platform/TextFields.h"

#include <algorithm>
#include <cerrno>
#include <climits>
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
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vellicor {

namespace {

// TCP states as the kernel numbers them.
constexpr unsigned stateTimeWait = 6;
constexpr unsigned stateListen = 10;
constexpr unsigned stateNewSynRecv = 12;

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
    std::string_view digits = target.substr(prefix.size(), target.size() - prefix.size() - 1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t inode = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        inode = inode * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return inode;
}

// The name goes into a comma-separated line ended by a line feed: a name holding either could
// forge another process's counters, so both become "_".
std::string lineSafeName(std::string_view name) {
    std::string out = sanitizeUtf8(name);
    for (char& c : out)
        if (c == ',' || c == '\n' || c == '\r') c = '_';
    return out;
}

// Sends one dump request and reads its replies. False when the kernel refused it or the
// socket failed.
template <typename Request>
bool dump(int fd, std::uint16_t type, const Request& request, std::vector<TcpSocketCounters>& out) {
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

constexpr std::uint32_t wantedStates =
    ~((1u << stateListen) | (1u << stateTimeWait) | (1u << stateNewSynRecv));

} // namespace

SockDiagStatus parseSockDiagReplies(std::string_view bytes, std::vector<TcpSocketCounters>& out) {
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
            std::optional<TcpSocketCounters> counters;
            size_t attribute = NLMSG_LENGTH(sizeof(inet_diag_msg));
            while (attribute + sizeof(rtattr) <= header.nlmsg_len) {
                rtattr a;
                std::memcpy(&a, at + attribute, sizeof a);
                if (a.rta_len < sizeof(rtattr) || attribute + a.rta_len > header.nlmsg_len) break;
                size_t payload = a.rta_len - RTA_LENGTH(0);
                const char* data = at + attribute + RTA_LENGTH(0);
                // Older kernels send a shorter record without the byte counters.
                if (a.rta_type == INET_DIAG_INFO && payload >= receivedOffset + 8 &&
                    payload >= ackedOffset + 8)
                    counters = TcpSocketCounters{diag.idiag_inode, readU64(data + receivedOffset),
                                                 readU64(data + ackedOffset)};
                attribute += RTA_ALIGN(a.rta_len);
            }
            // A socket without an inode belongs to no process (closing, or not yet accepted).
            if (counters && counters->inode != 0) out.push_back(*counters);
        }
        size_t step = std::min<size_t>(NLMSG_ALIGN(header.nlmsg_len), left);
        at += step;
        left -= step;
    }
    return SockDiagStatus::More;
}

std::optional<std::vector<TcpSocketCounters>> dumpTcpSockets() {
    int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return std::nullopt;
    // The kernel answers at once; the limit only guards against a dump that never ends.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    // The kernel walks its whole connection table for each request (about 6 ms on a machine
    // with 24 GB, whatever the number of sockets). The older request form gets IPv4 and IPv6
    // in one walk; the per-family form is the fallback.
    std::vector<TcpSocketCounters> sockets;
    inet_diag_req both{};
    both.idiag_family = AF_INET;
    both.idiag_states = wantedStates;
    both.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    bool read = dump(fd, TCPDIAG_GETSOCK, both, sockets);
    if (!read) {
        sockets.clear();
        // A machine without IPv6 refuses that family: only both refused is a failure.
        for (std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
            inet_diag_req_v2 one{};
            one.sdiag_family = family;
            one.sdiag_protocol = IPPROTO_TCP;
            one.idiag_states = wantedStates;
            one.idiag_ext = 1u << (INET_DIAG_INFO - 1);
            read = dump(fd, SOCK_DIAG_BY_FAMILY, one, sockets) || read;
        }
    }
    ::close(fd);
    if (!read) return std::nullopt;
    return sockets;
}

LinuxProcessTraffic::LinuxProcessTraffic(const std::filesystem::path& procRoot, SocketDump dump)
    : dump_(std::move(dump)) {
    procFd_ = ::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

LinuxProcessTraffic::~LinuxProcessTraffic() {
    if (procFd_ >= 0) ::close(procFd_);
}

std::optional<std::string> LinuxProcessTraffic::readStat(std::int32_t pid) const {
    char path[32];
    std::snprintf(path, sizeof path, "%d/stat", static_cast<int>(pid));
    int fd = ::openat(procFd_, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The whole record fits: the name is at most 64 bytes, the numbers about 300.
    char buf[4096];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::int32_t> LinuxProcessTraffic::listProcesses() const {
    return listProcessIDs(procFd_);
}

void LinuxProcessTraffic::scanDescriptors(std::int32_t pid,
                                          std::unordered_set<std::uint64_t>& unknown) {
    char path[32];
    std::snprintf(path, sizeof path, "%d/fd", static_cast<int>(pid));
    // Other users' descriptors are closed to this user: opening the folder fails.
    int fd = ::openat(procFd_, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        char target[64];
        ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target);
        ++linksRead_;
        if (n <= 0) continue;
        auto inode = socketInode(std::string_view(target, static_cast<size_t>(n)));
        if (!inode || unknown.erase(*inode) == 0) continue;
        sockets_[*inode] = Socket{pid, 0, 0};
        if (unknown.empty()) break;
    }
    ::closedir(dir);
}

void LinuxProcessTraffic::place(std::unordered_set<std::uint64_t>& unknown) {
    std::vector<std::int32_t> known;
    for (const auto& [pid, holder] : holders_)
        known.push_back(pid);
    std::sort(known.begin(), known.end());
    for (std::int32_t pid : known) {
        scanDescriptors(pid, unknown);
        if (unknown.empty()) return;
    }
    for (std::int32_t pid : listProcesses()) {
        if (holders_.count(pid)) continue;
        scanDescriptors(pid, unknown);
        if (unknown.empty()) return;
    }
    for (std::uint64_t inode : unknown)
        sockets_[inode] = Socket{};
}

std::optional<std::string> LinuxProcessTraffic::report() {
    if (procFd_ < 0) return std::nullopt;
    auto dumped = dump_();
    if (!dumped) return std::nullopt;

    std::unordered_map<std::uint64_t, const TcpSocketCounters*> current;
    current.reserve(dumped->size());
    for (const auto& s : *dumped)
        current[s.inode] = &s;

    // Sockets that have closed leave their last counters with their process.
    for (auto it = sockets_.begin(); it != sockets_.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        if (auto holder = holders_.find(it->second.pid); holder != holders_.end()) {
            holder->second.closedIn += it->second.received;
            holder->second.closedOut += it->second.acked;
        }
        it = sockets_.erase(it);
    }

    std::unordered_set<std::uint64_t> unknown;
    for (const auto& [inode, counters] : current)
        if (!sockets_.count(inode)) unknown.insert(inode);
    if (!unknown.empty()) place(unknown);

    for (const auto& [inode, counters] : current) {
        Socket& s = sockets_[inode];
        s.received = counters->bytesReceived;
        s.acked = counters->bytesAcked;
    }

    std::map<std::int32_t, std::pair<std::uint64_t, std::uint64_t>> totals;
    for (const auto& [inode, s] : sockets_) {
        if (s.pid <= 0) continue;
        auto& t = totals[s.pid];
        t.first += s.received;
        t.second += s.acked;
    }
    for (const auto& [pid, holder] : holders_)
        totals.try_emplace(pid);

    std::string text = "time,,bytes_in,bytes_out,\n";
    for (const auto& [pid, t] : totals) {
        auto stat = readStat(pid);
        auto parsed = stat ? parseProcStat(*stat) : std::nullopt;
        if (!parsed) {
            // Gone: its closed counters go with it, and any socket it shared with another
            // process is looked for again.
            holders_.erase(pid);
            std::erase_if(sockets_,
                          [pid = pid](const auto& entry) { return entry.second.pid == pid; });
            continue;
        }
        auto [holder, added] = holders_.try_emplace(pid);
        if (!added && holder->second.startTicks != parsed->startTicks) {
            // The id now names another process.
            holder->second.closedIn = 0;
            holder->second.closedOut = 0;
        }
        holder->second.startTicks = parsed->startTicks;
        text += lineSafeName(parsed->name) + "." + std::to_string(pid) + "," +
                std::to_string(t.first + holder->second.closedIn) + "," +
                std::to_string(t.second + holder->second.closedOut) + "\n";
    }
    return text;
}

} // namespace vellicor
