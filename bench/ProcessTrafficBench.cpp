// Cost of the per-process network counters and listening sockets on this machine, with 200
// loopback connections of this process open besides the machine's own sockets:
// - steady: every socket already placed; the socket table dump and the totals only;
// - placing: a fresh reader each time, so every socket is looked for in every process's
//   descriptors (what happens once at start, and in part whenever new sockets appear);
// - churn: 1,000 extra sleeping processes, and before each read a new process that has just
//   opened a connection (a short-lived tool talking to a server), the case of a busy machine;
//   steady with the same 1,000 processes beside it is its floor.
// The cases with "/1" read the listening sockets too, as the five-second step does; "/0" read
// the traffic counters alone.

#include "platform/LinuxSocketTable.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace vellicor;

namespace {

// A listening loopback socket of this process.
struct Listener {
    int fd = -1;
    sockaddr_in address{};
    explicit Listener(int backlog) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, backlog);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Listener() { ::close(fd); }
};

// Connected loopback pairs, held open for the whole run.
struct Connections {
    std::vector<int> fds;
    explicit Connections(int pairs) {
        Listener listener(pairs);
        for (int i = 0; i < pairs; ++i) {
            int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&listener.address),
                          sizeof listener.address) != 0) {
                ::close(client);
                break;
            }
            fds.push_back(client);
            fds.push_back(::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
            ::send(client, "hello", 5, 0);
        }
    }
    ~Connections() {
        for (int fd : fds)
            ::close(fd);
    }
};

Connections& connections() {
    static Connections held(200);
    return held;
}

// A child that holds only the standard descriptors (and what `keep` names) and dies with
// this process.
pid_t forkBare(int keep, void (*body)(int)) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (keep < 3) {
        ::close_range(3, ~0u, 0);
    } else {
        if (keep > 3) ::close_range(3, static_cast<unsigned>(keep) - 1, 0);
        ::close_range(static_cast<unsigned>(keep) + 1, ~0u, 0);
    }
    body(keep);
    ::_exit(0);
}

// Sleeping processes with three descriptors each, as most of a busy machine's are.
struct Sleepers {
    std::vector<pid_t> pids;
    explicit Sleepers(int count) {
        for (int i = 0; i < count; ++i)
            pids.push_back(forkBare(-1, [](int) {
                for (;;)
                    ::pause();
            }));
    }
    ~Sleepers() {
        for (pid_t pid : pids)
            ::kill(pid, SIGKILL);
        for (pid_t pid : pids)
            ::waitpid(pid, nullptr, 0);
    }
};

Sleepers& sleepers() {
    static Sleepers held(1000);
    return held;
}

sockaddr_in serverAddress;

// A new process that connects to `listener` and then waits; its connection is open when
// this returns.
pid_t startConnectingProcess(const Listener& listener) {
    serverAddress = listener.address;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
    pid_t pid = forkBare(ready[1], [](int signal) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&serverAddress),
                      sizeof serverAddress) == 0)
            (void)!::write(signal, "x", 1);
        ::close(signal);
        for (;;)
            ::pause();
    });
    ::close(ready[1]);
    char byte;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Accepts what waits on the listener and closes it, so the queue never fills.
void drain(const Listener& listener) {
    ::fcntl(listener.fd, F_SETFL, O_NONBLOCK);
    for (;;) {
        int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        ::close(fd);
    }
}

// One read of the five-second step: the traffic counters, and the listening sockets when
// `ports`.
void read(LinuxSocketTable& table, bool ports) {
    benchmark::DoNotOptimize(table.counters());
    if (ports) benchmark::DoNotOptimize(table.listening());
}

void BM_TrafficSteady(benchmark::State& state) {
    connections();
    LinuxSocketTable table;
    read(table, state.range(0) != 0);
    auto links = table.linksRead();
    for (auto _ : state)
        read(table, state.range(0) != 0);
    state.counters["links_read"] = static_cast<double>(table.linksRead() - links);
}
BENCHMARK(BM_TrafficSteady)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_TrafficPlacingEverySocket(benchmark::State& state) {
    connections();
    double links = 0;
    for (auto _ : state) {
        LinuxSocketTable table;
        read(table, state.range(0) != 0);
        links += static_cast<double>(table.linksRead());
    }
    state.counters["links_per_read"] = links / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrafficPlacingEverySocket)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_TrafficSteadyBeside1000Sleepers(benchmark::State& state) {
    connections();
    sleepers();
    LinuxSocketTable table;
    read(table, state.range(0) != 0);
    auto links = table.linksRead();
    for (auto _ : state)
        read(table, state.range(0) != 0);
    state.counters["links_read"] = static_cast<double>(table.linksRead() - links);
}
BENCHMARK(BM_TrafficSteadyBeside1000Sleepers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Arg(0)
    ->Arg(1);

void BM_TrafficNewConnectingProcessBeside1000Sleepers(benchmark::State& state) {
    connections();
    sleepers();
    Listener listener(64);
    LinuxSocketTable table;
    read(table, state.range(0) != 0);
    auto links = table.linksRead();
    pid_t child = -1;
    for (auto _ : state) {
        state.PauseTiming();
        stop(child);
        drain(listener);
        child = startConnectingProcess(listener);
        state.ResumeTiming();
        read(table, state.range(0) != 0);
    }
    stop(child);
    state.counters["links_per_read"] =
        static_cast<double>(table.linksRead() - links) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrafficNewConnectingProcessBeside1000Sleepers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Arg(0)
    ->Arg(1);

} // namespace

BENCHMARK_MAIN();
