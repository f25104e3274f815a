// The probes on this machine's real processes, sockets and tools.

#include "platform/LinuxSocketTable.h"
#include "sampling/collectors/ProcessCollector.h"
#include "sampling/probes/AgentSessions.h"
#include "sampling/probes/ListeningPorts.h"
#include "sampling/probes/NetTop.h"
#include "sampling/probes/ToolProbes.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The path is absolute because Child passes it to execv, which does not search PATH.
const char* const python = "/usr/bin/python3";

// A program started in its own process group, ended with the whole group.
struct Child {
    // Above 0 once the fork has worked; -1 after a failed fork, which the destructor must not turn
    // into a kill.
    pid_t pid = -1;
    Child(const fs::path& folder, std::vector<std::string> argv) {
        pid = ::fork();
        // From here the new process either becomes the program or ends with 127. It uses _exit so
        // that no exit handler or destructor of the test process runs a second time in the copy.
        if (pid == 0) {
            ::setpgid(0, 0);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // The folder is set before execv because the program inherits it, and the tests
            // compare it with the directory that the probes report.
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            // execv finds the end of the list by this null. The pointers lead into argv, which
            // stays in place until the new program replaces the process.
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // Both sides set the group, so it exists whichever runs first. If the child has already
        // reached execv this call fails, which does not matter because the child made the same
        // call before that.
        if (pid > 0) ::setpgid(pid, pid);
    }
    // A negative pid addresses the group, so programs started by the child end too. waitpid then
    // collects only the leader, the one process here that is a child of the test.
    ~Child() {
        if (pid <= 0) return;
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

struct TempFolder {
    fs::path root;
    explicit TempFolder(const std::string& name) {
        // The pid keeps test processes that run at the same time apart; an earlier process may
        // have left a folder under the same pid, so it is cleared first.
        root = fs::temp_directory_path() / ("vellicor-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    // The tests declare the folder before the Child, so the program is killed before its folder is
    // removed.
    ~TempFolder() { fs::remove_all(root); }
};

// Binds with port 0, so the kernel picks a free port, which getsockname then reads back. The
// caller owns the returned descriptor; on failure the result is -1 and `port` keeps its value.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool connects(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Waits for a condition that a started program brings about; the bound only keeps a broken
// machine from hanging the suite.
template <typename Condition> bool eventually(Condition condition) {
    // 300 rounds of 50 ms give about 15 seconds, plus the time the condition itself takes.
    for (int i = 0; i < 300; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

} // namespace

TEST(ProbesLive, WebServerInAProjectIsAnIdlePortWithTheProjectsName) {
    if (::access(python, X_OK) != 0) GTEST_SKIP() << "needs python3";
    TempFolder temp("ports");
    // The .git folder marks shop as the project. The server runs two levels below it, so the
    // expected name cannot come from the last part of its working directory.
    fs::create_directories(temp.root / "shop" / ".git");
    fs::path folder = temp.root / "shop" / "web" / "src";
    fs::create_directories(folder);

    int port = 0;
    ::close(listenOnLoopback(port)); // a port that is free now
    Child server(folder,
                 {python, "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1"});
    // listeningPorts is asked once, so the server has to be accepting connections before that.
    ASSERT_TRUE(eventually([&] { return connects(port); }));

    LinuxSocketTable sockets;
    auto ports = listeningPorts({}, sockets);
    auto found = std::find_if(ports.begin(), ports.end(), [&](const ListeningPort& p) {
        return p.pid == server.pid && p.port == port;
    });
    ASSERT_NE(found, ports.end());
    EXPECT_EQ(found->address, "127.0.0.1");
    EXPECT_EQ(found->command, "python3");
    // The temporary folder may be reached through a symbolic link, while the system reports a
    // resolved working directory.
    EXPECT_EQ(found->directory, fs::canonical(folder).string());
    EXPECT_EQ(found->project, "shop");
    EXPECT_TRUE(found->idle);
}

TEST(ProbesLive, ProgramNamedLikeAnAgentIsASessionWithItsChildren) {
    TempFolder temp("agent");
    fs::path claude = temp.root / "claude";
    // A copied shell takes its process name from the new file name, so no real agent is needed.
    fs::copy_file("/bin/sh", claude);
    fs::permissions(claude, fs::perms::owner_all);
    // `wait` keeps the shell alive as the parent of both sleeps.
    Child agent(temp.root, {claude.string(), "-c", "sleep 60 & sleep 60 & wait"});

    ProcessCollector collector;
    ProcessCollector::Sample sample;
    std::set<std::int32_t> sleepers;
    ASSERT_TRUE(eventually([&] {
        sample = collector.sample();
        // Each round starts over, so the pids belong to the same sample that agentSessions gets
        // below. The name check leaves out a forked shell that has not become sleep yet.
        sleepers.clear();
        for (const auto& p : sample.processes)
            if (p.ppid == agent.pid && p.name == "sleep") sleepers.insert(p.pid);
        return sleepers.size() == 2;
    }));

    auto sessions = agentSessions(sample.processes);
    auto session = std::find_if(sessions.begin(), sessions.end(),
                                [&](const AgentSession& s) { return s.pid == agent.pid; });
    ASSERT_NE(session, sessions.end());
    EXPECT_EQ(session->tool, "Claude Code");
    EXPECT_EQ(session->directory, fs::canonical(temp.root).string());
    std::set<std::int32_t> children;
    double cpu = 0;
    std::uint64_t memory = 0;
    for (const auto& c : session->children) {
        children.insert(c.pid);
        EXPECT_EQ(c.command, "sleep 60");
        cpu += c.cpu;
        memory += c.memory;
    }
    EXPECT_EQ(children, sleepers);
    auto own = std::find_if(sample.processes.begin(), sample.processes.end(),
                            [&](const ProcessUsage& p) { return p.pid == agent.pid; });
    ASSERT_NE(own, sample.processes.end());
    // Without this, the memory comparison below could pass as 0 equal to 0.
    EXPECT_GT(own->memory + memory, 0u);
    // A session's figures are its own process plus its children, all taken from one sample.
    EXPECT_DOUBLE_EQ(session->cpu, cpu + own->cpu);
    EXPECT_EQ(session->memory, memory + own->memory);
}

TEST(ProbesLive, LocalDownloadShowsRatesForTheDownloader) {
    if (::access(python, X_OK) != 0) GTEST_SKIP() << "needs python3";
    int port = 0;
    int listener = listenOnLoopback(port);
    ASSERT_GE(listener, 0);
    TempFolder temp("download");
    Child downloader(temp.root, {python, "-c",
                                 "import socket\n"
                                 "s = socket.create_connection(('127.0.0.1', " +
                                     std::to_string(port) +
                                     "))\n"
                                     "while s.recv(65536): pass\n"});
    pollfd waiting{listener, POLLIN, 0};
    // accept4 runs only once poll reports a connection, so a downloader that never starts costs 15
    // seconds and not a hang.
    int connection =
        ::poll(&waiting, 1, 15'000) == 1 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    ASSERT_GE(connection, 0) << "the downloader did not connect";

    // Sends about 6 MB a second until told to stop.
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        std::string chunk(64 * 1024, 'x');
        while (!stop) {
            // MSG_NOSIGNAL turns a vanished downloader into a failed send; otherwise SIGPIPE would
            // end the whole test process.
            if (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
            std::this_thread::sleep_for(10ms);
        }
    });

    NetTop netTop;
    // Until the join below only EXPECT is used: an ASSERT would return while the thread is still
    // joinable, and destroying it then ends the process.
    EXPECT_TRUE(netTop.sample().empty()) << "the first call only records counters";
    std::this_thread::sleep_for(1500ms);
    auto rates = netTop.sample();
    stop = true;
    // The join comes before the close, so the thread cannot send on a closed descriptor.
    sender.join();
    ::close(connection);

    ASSERT_TRUE(rates.count(downloader.pid));
    // The bound lies far below the sender's pace, which leaves room for a slow machine.
    EXPECT_GT(rates[downloader.pid].inRate, 100'000);
    // The sending thread belongs to the test process, so the same traffic shows up as its outgoing
    // rate.
    ASSERT_TRUE(rates.count(::getpid()));
    EXPECT_GT(rates[::getpid()].outRate, 100'000);
}

TEST(ProbesLive, DockerClientWithoutAnEngineListsNoContainers) {
    if (!Proc::which("docker")) {
        EXPECT_EQ(dockerContainers(), std::nullopt);
        return;
    }
    const char* host = std::getenv("DOCKER_HOST");
    if ((host && *host) || fs::exists("/var/run/docker.sock"))
        GTEST_SKIP() << "a Docker engine may be running here";
    auto containers = dockerContainers();
    // A client that is installed but reaches no engine gives an empty list; nullopt is kept for a
    // missing client.
    ASSERT_TRUE(containers);
    EXPECT_TRUE(containers->empty());
}
