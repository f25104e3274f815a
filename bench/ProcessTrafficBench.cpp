// Cost of the per-process network counters on this machine, with 200 loopback connections
// of this process open besides the machine's own sockets:
// - steady: every socket already placed; the socket table dump and the totals only;
// - placing: a fresh reader each time, so every socket is looked for in every process's
//   descriptors (what happens once at start, and in part whenever new sockets appear).

#include "platform/LinuxProcessTraffic.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace vellicor;

namespace {

// Connected loopback pairs, held open for the whole run.
struct Connections {
    std::vector<int> fds;
    explicit Connections(int pairs) {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, pairs);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        for (int i = 0; i < pairs; ++i) {
            int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                break;
            }
            fds.push_back(client);
            fds.push_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
            ::send(client, "hello", 5, 0);
        }
        ::close(listener);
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

void BM_TrafficSteady(benchmark::State& state) {
    connections();
    LinuxProcessTraffic traffic;
    traffic.report();
    auto links = traffic.linksRead();
    for (auto _ : state)
        benchmark::DoNotOptimize(traffic.report());
    state.counters["links_read"] = static_cast<double>(traffic.linksRead() - links);
}
BENCHMARK(BM_TrafficSteady)->Unit(benchmark::kMillisecond);

void BM_TrafficPlacingEverySocket(benchmark::State& state) {
    connections();
    double links = 0;
    for (auto _ : state) {
        LinuxProcessTraffic traffic;
        benchmark::DoNotOptimize(traffic.report());
        links += static_cast<double>(traffic.linksRead());
    }
    state.counters["links_per_report"] = links / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrafficPlacingEverySocket)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
