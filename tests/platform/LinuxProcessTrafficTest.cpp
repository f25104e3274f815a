/*
 * Checks how TCP byte counts are taken from sock_diag replies and summed into a text report with
 * one line per process. Replies builds netlink messages in memory for the parser; Tree builds a
 * small proc folder whose fd links tie socket inodes to processes. The middle test keeps one
 * LinuxProcessTraffic through a series of socket tables, so its steps depend on what earlier
 * reports remembered and must stay in order. The last test uses the live kernel and connections of
 * its own.
 */
#include "platform/LinuxProcessTraffic.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// Builds sock_diag replies the way the kernel lays them out.
struct Replies {
    std::string bytes;

    // One socket; `infoLength` is how much of the tcp_info record the kernel sends.
    Replies& socket(std::uint32_t inode, std::uint64_t received, std::uint64_t acked,
                    size_t infoLength = sizeof(tcp_info)) {
        tcp_info info{};
        info.tcpi_bytes_received = received;
        info.tcpi_bytes_acked = acked;
        inet_diag_msg msg{};
        msg.idiag_family = AF_INET;
        msg.idiag_inode = inode;
        std::string attributes;
        // An attribute that is not wanted comes first, 4 bytes of header and 4 of data, so the
        // parser has to step over it by its length to reach INET_DIAG_INFO.
        rtattr other{};
        other.rta_type = INET_DIAG_MARK;
        other.rta_len = RTA_LENGTH(4);
        attributes.append(reinterpret_cast<const char*>(&other), sizeof other);
        attributes.append(4, '\0');
        rtattr a{};
        a.rta_type = INET_DIAG_INFO;
        a.rta_len = static_cast<unsigned short>(RTA_LENGTH(infoLength));
        attributes.append(reinterpret_cast<const char*>(&a), sizeof a);
        attributes.append(reinterpret_cast<const char*>(&info), infoLength);
        attributes.resize(RTA_ALIGN(attributes.size()), '\0');
        std::string payload(reinterpret_cast<const char*>(&msg), sizeof msg);
        return message(SOCK_DIAG_BY_FAMILY, payload + attributes);
    }
    Replies& message(std::uint16_t type, const std::string& payload = "") {
        nlmsghdr h{};
        h.nlmsg_type = type;
        // The length counts header and payload but not the padding, which is added to the buffer
        // below so that the next header starts on a 4-byte boundary.
        h.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payload.size()));
        bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
        bytes += payload;
        bytes.resize(NLMSG_ALIGN(bytes.size()), '\0');
        return *this;
    }
};

std::vector<std::uint64_t> inodes(const std::vector<TcpSocketCounters>& sockets) {
    std::vector<std::uint64_t> out;
    for (const auto& s : sockets)
        out.push_back(s.inode);
    return out;
}

// A proc tree of processes with "stat" and descriptor links, changed by the tests.
struct Tree {
    fs::path root;
    Tree() {
        root = fs::temp_directory_path() / ("vellicor-traffic-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Tree() { fs::remove_all(root); }
    // startTicks lands in field 22 of stat, the process start time. Together with the pid it tells
    // a process from a later one that reuses the number.
    void process(std::int32_t pid, const std::string& name, int startTicks = 100) {
        fs::create_directories(root / std::to_string(pid));
        std::ofstream(root / std::to_string(pid) / "stat")
            << pid << " (" << name << ") S 1 1 1 0 -1 0 0 0 0 0 5 5 0 0 20 0 1 0 " << startTicks
            << " 1000 100 0\n";
    }
    // A socket link dangles, since socket:[7001] is no file; what counts is its text, which is how
    // /proc shows a socket's inode.
    void descriptor(std::int32_t pid, int fd, const std::string& target) {
        fs::create_directories(root / std::to_string(pid) / "fd");
        fs::create_symlink(target, root / std::to_string(pid) / "fd" / std::to_string(fd));
    }
    void remove(std::int32_t pid) { fs::remove_all(root / std::to_string(pid)); }
};

} // namespace

TEST(LinuxProcessTraffic, ParsesSockDiagReplies) {
    std::string whole = Replies().socket(7, 100, 200).socket(8, 1, 2).message(NLMSG_DONE).bytes;
    struct Case {
        const char* what;
        std::string bytes;
        SockDiagStatus status;
        std::vector<std::uint64_t> inodes;
    };
    // In the truncated case, two sockets of S bytes and a 16-byte end message make 2S + 16; half
    // of that plus 8 is S + 16, which leaves the first socket and the bare header of the second.
    // That header's length runs past the buffer, so the parse fails, yet socket 7 is kept. The
    // too-short record stops just before tcpi_bytes_received, so its socket 7 is skipped and 9 is
    // still read.
    const Case cases[] = {
        {"two sockets, then the end", whole, SockDiagStatus::Done, {7, 8}},
        {"more to come", Replies().socket(7, 1, 1).bytes, SockDiagStatus::More, {7}},
        {"no inode: held by no process",
         Replies().socket(0, 5, 5).socket(9, 5, 5).bytes,
         SockDiagStatus::More,
         {9}},
        {"a record too short for the byte counters",
         Replies().socket(7, 5, 5, offsetof(tcp_info, tcpi_bytes_received)).socket(9, 1, 1).bytes,
         SockDiagStatus::More,
         {9}},
        {"the kernel refuses",
         Replies().message(NLMSG_ERROR, std::string(20, '\0')).bytes,
         SockDiagStatus::Failed,
         {}},
        {"a message longer than the buffer",
         whole.substr(0, whole.size() / 2 + 8),
         SockDiagStatus::Failed,
         {7}},
        {"a partial header is ignored", whole.substr(0, 8), SockDiagStatus::More, {}},
        {"nothing", "", SockDiagStatus::More, {}},
    };
    for (const auto& c : cases) {
        std::vector<TcpSocketCounters> out;
        EXPECT_EQ(parseSockDiagReplies(c.bytes, out), c.status) << c.what;
        EXPECT_EQ(inodes(out), c.inodes) << c.what;
    }
    std::vector<TcpSocketCounters> out;
    parseSockDiagReplies(whole, out);
    EXPECT_EQ(out[0].bytesReceived, 100u);
    EXPECT_EQ(out[0].bytesAcked, 200u);
}

TEST(LinuxProcessTraffic, TotalsPerProcessAndTheCostOfFindingThem) {
    Tree tree;
    tree.process(100, "curl");
    tree.descriptor(100, 0, "/dev/null");
    tree.descriptor(100, 3, "socket:[7001]");
    tree.descriptor(100, 4, "socket:[7002]");
    tree.process(200, "we,ird\nname");
    tree.descriptor(200, 3, "socket:[8001]");
    tree.process(300, "private"); // its descriptors cannot be read

    // The reader captures table by reference, so assigning to it sets what the next report sees.
    std::optional<std::vector<TcpSocketCounters>> table;
    LinuxProcessTraffic traffic(tree.root, [&] { return table; });

    // curl's two sockets add up to 1000 + 500 in and 10 + 5 out. No descriptor points to 9001, so
    // its bytes appear nowhere. The comma and the newline in the other name turn into underscores,
    // as they would break the line apart.
    table = {{{7001, 1000, 10}, {7002, 500, 5}, {8001, 1, 2}, {9001, 77, 77}}};
    EXPECT_EQ(traffic.report(), "time,,bytes_in,bytes_out,\n"
                                "curl.100,1500,15\n"
                                "we_ird_name.200,1,2\n");

    // Known sockets: no descriptor is read again, not even for the socket nobody holds.
    auto links = traffic.linksRead();
    table = {{{7001, 2000, 20}, {7002, 600, 6}, {8001, 1, 2}, {9001, 80, 80}}};
    EXPECT_EQ(traffic.report(), "time,,bytes_in,bytes_out,\n"
                                "curl.100,2600,26\n"
                                "we_ird_name.200,1,2\n");
    EXPECT_EQ(traffic.linksRead(), links);

    // A socket that closed keeps counting in its process's totals; a new socket is looked
    // for in the processes known to hold sockets first, and the search stops when found.
    tree.descriptor(100, 5, "socket:[7003]");
    // 7002 is gone from the table but its last counts stay: 3000 + 600 + 1 = 3601 in, 30 + 6 + 1 =
    // 37 out.
    table = {{{7001, 3000, 30}, {7003, 1, 1}, {8001, 1, 2}}};
    EXPECT_EQ(traffic.report(), "time,,bytes_in,bytes_out,\n"
                                "curl.100,3601,37\n"
                                "we_ird_name.200,1,2\n");
    // Process 100 has four links by now (0, 3, 4 and 5), so the bound allows one pass over its
    // folder.
    EXPECT_LE(traffic.linksRead() - links, 4u);

    // A process that has ended drops out, with the totals of its closed sockets.
    tree.remove(200);
    // The table still lists 8001, so the line goes because the process is gone, not because the
    // socket is.
    EXPECT_EQ(traffic.report(), "time,,bytes_in,bytes_out,\n"
                                "curl.100,3601,37\n");

    // The same id under a new process starts from its own sockets.
    tree.remove(100);
    // The start time changes from 100 to 999 while pid, name and inode 7001 stay the same. The
    // total is 3000, not 3601: the 601 bytes of the former process's closed sockets are not
    // carried over.
    tree.process(100, "curl", 999);
    tree.descriptor(100, 3, "socket:[7001]");
    table = {{{7001, 3000, 30}}};
    EXPECT_EQ(traffic.report(), "time,,bytes_in,bytes_out,\n"
                                "curl.100,3000,30\n");

    // Without a table there is no report at all, rather than a header with no lines.
    table.reset();
    EXPECT_EQ(traffic.report(), std::nullopt);
}

TEST(LinuxProcessTraffic, CountsThisProcesssOwnConnections) {
    // A loopback connection of each family; this process holds both ends, so its bytes in
    // and out both grow by what was sent.
    std::vector<int> fds;
    auto connectPair = [&](int family) {
        sockaddr_storage storage{};
        socklen_t length;
        if (family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&storage);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            length = sizeof *a;
        }
        auto* address = reinterpret_cast<sockaddr*>(&storage);
        int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the kernel pick a free one; getsockname then writes it into storage, where
        // connect reads it.
        if (listener < 0 || ::bind(listener, address, length) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, address, &length) != 0) {
            if (listener >= 0) ::close(listener);
            return false;
        }
        int client = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // One thread can serve both ends: the backlog lets connect finish before accept is called,
        // and 1000 bytes fit the send buffer, so send does not wait for a reader.
        bool ok = ::connect(client, address, length) == 0;
        int server = ok ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        ::close(listener);
        fds.push_back(client);
        if (server >= 0) fds.push_back(server);
        return ok && server >= 0 && ::send(client, std::string(1000, 'x').data(), 1000, 0) == 1000;
    };
    ASSERT_TRUE(connectPair(AF_INET));
    std::uint64_t sent = 1000;
    if (connectPair(AF_INET6)) sent += 1000; // machines without IPv6 have only the first

    LinuxProcessTraffic traffic;
    std::string line;
    // The dot and the comma make the pid match as a whole: with pid 12, neither .123, nor .412, is
    // taken for it.
    std::string prefix = "." + std::to_string(::getpid()) + ",";
    for (int i = 0; i < 100; ++i) {
        auto text = traffic.report();
        ASSERT_TRUE(text);
        auto at = text->find(prefix);
        if (at != std::string::npos) {
            auto start = text->rfind('\n', at) + 1;
            line = text->substr(start, text->find('\n', at) - start);
            auto fields = line.substr(line.find(prefix) + prefix.size());
            auto comma = fields.find(',');
            if (std::stoull(fields.substr(0, comma)) >= sent &&
                std::stoull(fields.substr(comma + 1)) >= sent)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // until the peer has acked
        // Cleared after a try that fell short, so that an empty line after the loop means that no
        // try succeeded.
        line.clear();
    }
    EXPECT_FALSE(line.empty()) << "no line with " << sent << " bytes each way for this process";
    for (int fd : fds)
        ::close(fd);
}
