#include "platform/LinuxSocketTable.h"

#include "platform/FileSystem.h"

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

// The loopback address of `family` (AF_INET or AF_INET6) with port 0, written into `storage`;
// returns its length.
socklen_t loopbackAddress(int family, sockaddr_storage& storage) {
    storage = {};
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return sizeof *a;
    }
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    return sizeof *a;
}

// Builds sock_diag replies the way the kernel lays them out.
struct Replies {
    std::string bytes;

    // One connected IPv4 socket; `infoLength` is how much of the tcp_info record the kernel
    // sends (none: no record at all).
    Replies& socket(std::uint32_t inode, std::uint64_t received, std::uint64_t acked,
                    std::optional<size_t> infoLength = sizeof(tcp_info)) {
        inet_diag_msg msg{};
        msg.idiag_family = AF_INET;
        msg.idiag_state = 1; // established
        msg.idiag_inode = inode;
        tcp_info info{};
        info.tcpi_bytes_received = received;
        info.tcpi_bytes_acked = acked;
        return record(msg, infoLength ? std::optional<std::string>(std::string(
                                            reinterpret_cast<const char*>(&info), *infoLength))
                                      : std::nullopt);
    }
    // One listening socket, without the tcp_info record.
    Replies& listener(std::uint32_t inode, int family, const char* address, std::uint16_t port) {
        inet_diag_msg msg{};
        msg.idiag_family = static_cast<std::uint8_t>(family);
        msg.idiag_state = 10;
        msg.idiag_inode = inode;
        msg.id.idiag_sport = htons(port);
        ::inet_pton(family, address, msg.id.idiag_src);
        return record(msg, std::nullopt);
    }
    Replies& record(const inet_diag_msg& msg, std::optional<std::string> info) {
        std::string attributes;
        rtattr other{};
        other.rta_type = INET_DIAG_MARK;
        other.rta_len = RTA_LENGTH(4);
        attributes.append(reinterpret_cast<const char*>(&other), sizeof other);
        attributes.append(4, '\0');
        if (info) {
            rtattr a{};
            a.rta_type = INET_DIAG_INFO;
            a.rta_len = static_cast<unsigned short>(RTA_LENGTH(info->size()));
            attributes.append(reinterpret_cast<const char*>(&a), sizeof a);
            attributes += *info;
            attributes.resize(RTA_ALIGN(attributes.size()), '\0');
        }
        std::string payload(reinterpret_cast<const char*>(&msg), sizeof msg);
        return message(SOCK_DIAG_BY_FAMILY, payload + attributes);
    }
    Replies& message(std::uint16_t type, const std::string& payload = "") {
        nlmsghdr h{};
        h.nlmsg_type = type;
        h.nlmsg_len = static_cast<std::uint32_t>(NLMSG_LENGTH(payload.size()));
        bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
        bytes += payload;
        bytes.resize(NLMSG_ALIGN(bytes.size()), '\0');
        return *this;
    }
};

std::vector<std::uint64_t> inodes(const std::vector<TcpSocket>& sockets) {
    std::vector<std::uint64_t> out;
    for (const auto& s : sockets)
        out.push_back(s.inode);
    return out;
}

// A proc tree of processes with "stat", "status" and descriptor links, and the kernel's last
// handed-out id, changed by the tests.
struct Tree {
    fs::path root;
    Tree() {
        root = fs::temp_directory_path() / ("vellicor-sockets-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sys/kernel");
        std::ofstream(root / "sys/kernel/pid_max") << "32768\n";
    }
    ~Tree() { fs::remove_all(root); }
    void process(std::int32_t pid, const std::string& name, int startTicks = 100) {
        thread(pid, pid, name, startTicks);
    }
    // A thread's id has a folder of its own, showing its process's descriptors.
    void thread(std::int32_t tid, std::int32_t pid, const std::string& name, int startTicks = 100) {
        fs::create_directories(root / std::to_string(tid));
        std::ofstream(root / std::to_string(tid) / "stat")
            << tid << " (" << name << ") S 1 1 1 0 -1 0 0 0 0 0 5 5 0 0 20 0 1 0 " << startTicks
            << " 1000 100 0\n";
        std::ofstream(root / std::to_string(tid) / "status")
            << "Name:\t" << name << "\nTgid:\t" << pid << "\nPid:\t" << tid << "\n";
    }
    void descriptor(std::int32_t pid, int fd, const std::string& target) {
        fs::create_directories(root / std::to_string(pid) / "fd");
        fs::create_symlink(target, root / std::to_string(pid) / "fd" / std::to_string(fd));
    }
    void remove(std::int32_t pid) { fs::remove_all(root / std::to_string(pid)); }
    void lastID(std::int32_t id) { std::ofstream(root / "sys/kernel/ns_last_pid") << id << "\n"; }
};

// What the socket table holds for each kind of dump, changed by the tests.
struct Table {
    std::optional<std::vector<TcpSocket>> connected = std::vector<TcpSocket>{};
    std::optional<std::vector<TcpSocket>> listening = std::vector<TcpSocket>{};
    LinuxSocketTable::SocketDump dump() {
        return [this](SocketKind kind) {
            return kind == SocketKind::Connected ? connected : listening;
        };
    }
};

TcpSocket connection(std::uint64_t inode, std::uint64_t received, std::uint64_t acked) {
    TcpSocket s;
    s.inode = inode;
    s.bytesReceived = received;
    s.bytesAcked = acked;
    return s;
}

TcpSocket listener(std::uint64_t inode, int family, const char* address, std::uint16_t port) {
    TcpSocket s;
    s.inode = inode;
    s.listening = true;
    s.ipv6 = family == AF_INET6;
    ::inet_pton(family, address, s.address.data());
    s.port = port;
    return s;
}

// The text of /proc/self/comm: this process's short name.
std::string ownName() {
    auto name = readFile("/proc/self/comm").value_or("");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

} // namespace

TEST(LinuxSocketTable, ParsesSockDiagReplies) {
    std::string whole = Replies().socket(7, 100, 200).socket(8, 1, 2).message(NLMSG_DONE).bytes;
    struct Case {
        const char* what;
        std::string bytes;
        SockDiagStatus status;
        std::vector<std::uint64_t> inodes;
    };
    const Case cases[] = {
        {"two sockets, then the end", whole, SockDiagStatus::Done, {7, 8}},
        {"more to come", Replies().socket(7, 1, 1).bytes, SockDiagStatus::More, {7}},
        {"no inode: held by no process",
         Replies().socket(0, 5, 5).socket(9, 5, 5).listener(0, AF_INET, "0.0.0.0", 80).bytes,
         SockDiagStatus::More,
         {9}},
        {"a record too short for the byte counters",
         Replies().socket(7, 5, 5, offsetof(tcp_info, tcpi_bytes_received)).socket(9, 1, 1).bytes,
         SockDiagStatus::More,
         {9}},
        {"a connection without the record",
         Replies().socket(7, 5, 5, std::nullopt).socket(9, 1, 1).bytes,
         SockDiagStatus::More,
         {9}},
        {"listening sockets need no counters",
         Replies().listener(11, AF_INET, "127.0.0.1", 5432).listener(12, AF_INET6, "::", 80).bytes,
         SockDiagStatus::More,
         {11, 12}},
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
        std::vector<TcpSocket> out;
        EXPECT_EQ(parseSockDiagReplies(c.bytes, out), c.status) << c.what;
        EXPECT_EQ(inodes(out), c.inodes) << c.what;
    }

    std::vector<TcpSocket> out;
    parseSockDiagReplies(whole, out);
    EXPECT_EQ(out[0].bytesReceived, 100u);
    EXPECT_EQ(out[0].bytesAcked, 200u);
    EXPECT_FALSE(out[0].listening);

    out.clear();
    parseSockDiagReplies(
        Replies().listener(11, AF_INET, "127.0.0.1", 5432).listener(12, AF_INET6, "::1", 80).bytes,
        out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].listening);
    EXPECT_FALSE(out[0].ipv6);
    EXPECT_EQ(addressText(out[0]), "127.0.0.1");
    EXPECT_EQ(out[0].port, 5432);
    EXPECT_TRUE(out[1].ipv6);
    EXPECT_EQ(addressText(out[1]), "::1");
    EXPECT_EQ(out[1].port, 80);
}

TEST(LinuxSocketTable, TrafficTotalsPerProcessAndTheCostOfFindingThem) {
    Tree tree;
    tree.process(100, "curl");
    tree.descriptor(100, 0, "/dev/null");
    tree.descriptor(100, 3, "socket:[7001]");
    tree.descriptor(100, 4, "socket:[7002]");
    tree.process(200, "ssh");
    tree.descriptor(200, 3, "socket:[8001]");
    tree.process(300, "private"); // its descriptors cannot be read

    Table table;
    LinuxSocketTable sockets(tree.root, table.dump());

    table.connected = {{connection(7001, 1000, 10), connection(7002, 500, 5),
                        connection(8001, 1, 2), connection(9001, 77, 77)}};
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{100, {1500, 15}}, {200, {1, 2}}}));

    // Known sockets: no descriptor is read again, not even for the socket nobody holds.
    auto links = sockets.linksRead();
    table.connected = {{connection(7001, 2000, 20), connection(7002, 600, 6),
                        connection(8001, 1, 2), connection(9001, 80, 80)}};
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{100, {2600, 26}}, {200, {1, 2}}}));
    EXPECT_EQ(sockets.linksRead(), links);

    // A connection that closed keeps counting in its process's totals; a new one is looked
    // for in the processes known to hold sockets first, and the search stops when found.
    tree.descriptor(100, 5, "socket:[7003]");
    table.connected = {
        {connection(7001, 3000, 30), connection(7003, 1, 1), connection(8001, 1, 2)}};
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{100, {3601, 37}}, {200, {1, 2}}}));
    EXPECT_LE(sockets.linksRead() - links, 5u);

    // A process that has ended drops out, with the totals of its closed connections.
    tree.remove(200);
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{100, {3601, 37}}}));

    // The same id under a new process starts from its own connections.
    tree.remove(100);
    tree.process(100, "curl", 999);
    tree.descriptor(100, 3, "socket:[7001]");
    table.connected = {{connection(7001, 3000, 30)}};
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{100, {3000, 30}}}));

    table.connected.reset();
    EXPECT_EQ(sockets.counters(), std::nullopt);
}

TEST(LinuxSocketTable, NewConnectionsAreLookedForInNewProcessesFirst) {
    // Twenty quiet processes with three descriptors each, and a browser with seven.
    Tree tree;
    for (std::int32_t pid = 400; pid < 420; ++pid) {
        tree.process(pid, "idle");
        for (int fd = 0; fd < 3; ++fd)
            tree.descriptor(pid, fd, "/dev/null");
    }
    tree.process(500, "browser");
    for (int fd = 0; fd < 6; ++fd)
        tree.descriptor(500, fd, "/dev/null");
    tree.descriptor(500, 9, "socket:[7001]");
    tree.lastID(520);
    Table table;
    LinuxSocketTable sockets(tree.root, table.dump());
    table.connected = {{connection(7001, 10, 10)}};
    sockets.counters();

    // A tool started since connects, and starts a thread; the new ids are tried first, and the
    // thread's id counts for nobody (it shows its process's descriptors).
    tree.process(521, "curl");
    tree.descriptor(521, 3, "socket:[7002]");
    tree.thread(522, 521, "curl");
    tree.descriptor(522, 3, "socket:[7002]");
    tree.lastID(522);
    table.connected->push_back(connection(7002, 5, 5));
    auto links = sockets.linksRead();
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{521, {5, 5}}, {500, {10, 10}}}));
    EXPECT_EQ(sockets.linksRead() - links, 1u);

    // Another tool after the ids have wrapped, and too many ids since to try one by one: every
    // process is listed, and the new one still comes first.
    tree.process(30, "curl");
    tree.descriptor(30, 3, "socket:[7003]");
    tree.lastID(30);
    table.connected->push_back(connection(7003, 2, 2));
    links = sockets.linksRead();
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{30, {2, 2}}, {521, {5, 5}}, {500, {10, 10}}}));
    EXPECT_EQ(sockets.linksRead() - links, 1u);

    // The browser opens another: the processes known to hold sockets (10 links) come before
    // the others.
    tree.descriptor(500, 10, "socket:[7004]");
    table.connected->push_back(connection(7004, 1, 1));
    links = sockets.linksRead();
    EXPECT_EQ(sockets.counters(), (TrafficByProcess{{30, {2, 2}}, {521, {5, 5}}, {500, {11, 11}}}));
    EXPECT_LE(sockets.linksRead() - links, 10u);

    // A quiet process connects: after the holders (10 links), the others are read newest
    // first, 419 down to 415 (12 links, then up to 4 of 415's own).
    tree.descriptor(415, 3, "socket:[7005]");
    table.connected->push_back(connection(7005, 1, 1));
    links = sockets.linksRead();
    auto totals = sockets.counters();
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->at(415), (TrafficCounters{1, 1}));
    EXPECT_GE(sockets.linksRead() - links, 10u + 12u + 1u);
    EXPECT_LE(sockets.linksRead() - links, 10u + 12u + 4u);
}

TEST(LinuxSocketTable, ListeningSocketsOfEveryHolderInDescriptorOrder) {
    Tree tree;
    tree.process(300, "server");
    tree.descriptor(300, 9, "socket:[9002]");
    tree.descriptor(300, 10, "socket:[9001]");
    tree.process(301, "worker");
    tree.descriptor(301, 3, "socket:[9001]");
    tree.process(302, "private"); // holds 9003, but its descriptors cannot be read
    tree.process(303, "idle");
    tree.descriptor(303, 0, "/dev/null");

    Table table;
    table.listening = {{listener(9001, AF_INET, "127.0.0.1", 8000),
                        listener(9002, AF_INET6, "::", 8000),
                        listener(9003, AF_INET, "0.0.0.0", 22)}};
    LinuxSocketTable sockets(tree.root, table.dump());
    const std::vector<ListeningSocket> expected = {
        {300, "server", true, "::", 8000},
        {300, "server", false, "127.0.0.1", 8000},
        {301, "worker", false, "127.0.0.1", 8000},
    };
    EXPECT_EQ(sockets.listening(), expected);

    // Known: nothing is read again, not even for the socket nobody holds.
    auto links = sockets.linksRead();
    EXPECT_EQ(sockets.listening(), expected);
    EXPECT_EQ(sockets.linksRead(), links);

    // A worker ends and the server starts another: the socket is looked for again.
    tree.remove(301);
    tree.process(305, "worker");
    tree.descriptor(305, 3, "socket:[9001]");
    EXPECT_EQ(sockets.listening(), (std::vector<ListeningSocket>{
                                       {300, "server", true, "::", 8000},
                                       {300, "server", false, "127.0.0.1", 8000},
                                       {305, "worker", false, "127.0.0.1", 8000},
                                   }));

    // A socket that has closed is gone; a table that cannot be read gives nothing.
    table.listening = {{listener(9002, AF_INET6, "::", 8000)}};
    EXPECT_EQ(sockets.listening(),
              (std::vector<ListeningSocket>{{300, "server", true, "::", 8000}}));
    table.listening.reset();
    EXPECT_TRUE(sockets.listening().empty());
}

TEST(LinuxSocketTable, CountsThisProcesssOwnConnections) {
    // A loopback connection of each family; this process holds both ends, so its bytes in
    // and out both grow by what was sent.
    std::vector<int> fds;
    auto connectPair = [&](int family) {
        sockaddr_storage storage{};
        socklen_t length = loopbackAddress(family, storage);
        auto* address = reinterpret_cast<sockaddr*>(&storage);
        int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 || ::bind(listener, address, length) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, address, &length) != 0) {
            if (listener >= 0) ::close(listener);
            return false;
        }
        int client = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

    LinuxSocketTable sockets;
    TrafficCounters own;
    for (int i = 0; i < 100; ++i) {
        auto totals = sockets.counters();
        ASSERT_TRUE(totals);
        own = totals->count(::getpid()) ? totals->at(::getpid()) : TrafficCounters{};
        if (own.bytesIn >= sent && own.bytesOut >= sent) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // until the peer has acked
    }
    EXPECT_GE(own.bytesIn, sent);
    EXPECT_GE(own.bytesOut, sent);
    for (int fd : fds)
        ::close(fd);
}

TEST(LinuxSocketTable, ListsThisProcesssOwnListeningSockets) {
    // One listener of each family on a loopback address and a free port.
    std::vector<ListeningSocket> expected;
    std::vector<int> fds;
    for (int family : {AF_INET, AF_INET6}) {
        sockaddr_storage storage{};
        socklen_t length = loopbackAddress(family, storage);
        auto* address = reinterpret_cast<sockaddr*>(&storage);
        int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, address, length) != 0 || ::listen(fd, 1) != 0 ||
            ::getsockname(fd, address, &length) != 0) {
            if (fd >= 0) ::close(fd);
            ASSERT_NE(family, AF_INET) << "no IPv4 loopback listener";
            continue; // machines without IPv6 have only the first
        }
        fds.push_back(fd);
        std::uint16_t port =
            ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                    : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
        expected.push_back(ListeningSocket{::getpid(), ownName(), family == AF_INET6,
                                           family == AF_INET ? "127.0.0.1" : "::1", port});
    }

    LinuxSocketTable sockets;
    std::vector<ListeningSocket> own;
    for (const auto& s : sockets.listening())
        if (s.pid == ::getpid()) own.push_back(s);
    EXPECT_EQ(own, expected);

    // Closed: gone at the next read.
    for (int fd : fds)
        ::close(fd);
    for (const auto& s : sockets.listening())
        EXPECT_NE(s.pid, ::getpid()) << s.address << ":" << s.port;
}
