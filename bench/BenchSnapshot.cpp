// Writes a "snapshot.json" as large as the app publishes (300 processes, their apps, ports and
// agent sessions) to the path given, for timing tavry and tavry-mcp on a full file.

#include "model/JsonCodec.h"
#include "model/SharedSnapshot.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace vellicor;

// Fills one SharedSnapshot in memory with made-up figures, encodes it and writes the text to the
// file named by the sole argument. The date is set first because process and agent start times are
// counted back from it, and the apps are made before the processes that join them. Ports and agent
// sessions sit beside the snapshot in the shared object. Exit code 2 means a wrong argument count,
// 1 a failed encoding.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    SharedSnapshot shared;
    Snapshot& s = shared.snapshot;
    s.date = now();
    s.cpu = {0.31, 0.12, 0.57, std::vector<double>(16, 0.4),         3.1, 2.7,
             2.2,  8,    8,    "AMD Ryzen 9 7950X 16-Core Processor"};
    s.memory = {68719476736, 21474836480, 4294967296, 1073741824, 8589934592,
                32212254720, 536870912,   8589934592, 1};
    s.disk.readRate = 5242880;
    s.disk.writeRate = 1048576;
    for (int i = 0; i < 4; ++i)
        s.disk.volumes.push_back({"volume" + std::to_string(i), "/mnt/volume" + std::to_string(i),
                                  1000204886016, 500102443008, i == 0, i > 1});
    for (int i = 0; i < 4; ++i)
        s.network.interfaces.push_back({"eth" + std::to_string(i), "Ethernet", "192.168.1.10",
                                        100000.0 * i, 2000.0 * i, 123456789ull * i, 987654ull * i});
    // Both totals are sums over the four interfaces above: 100000 * (0 + 1 + 2 + 3) = 600000 in
    // and 2000 * 6 = 12000 out.
    s.network.inRate = 600000;
    s.network.outRate = 12000;
    s.sensors.cpuTemperature = 61.5;
    s.sensors.fans = {{0, 1450, 800, 3000}};
    for (int i = 0; i < 12; ++i)
        s.sensors.readings.push_back(
            {"TC" + std::to_string(i) + "C", "Core " + std::to_string(i), "CPU", 55.0 + i});

    const int appCount = 60;
    for (int a = 0; a < appCount; ++a) {
        AppUsage app;
        app.id = "/usr/share/applications/org.example.App" + std::to_string(a) + ".desktop";
        app.name = "Example Application " + std::to_string(a);
        app.bundleID = "org.example.App" + std::to_string(a);
        app.bundlePath = app.id;
        app.cpu = 100.0 / (a + 1);
        app.memory = 50000000ull * static_cast<unsigned>(appCount - a);
        app.diskRead = 1000.0 * a;
        app.diskWrite = 2000.0 * a;
        app.netIn = 3000.0 * a;
        app.netOut = 400.0 * a;
        app.energy = 0.1 * a;
        app.threads = 10 + a;
        s.apps.push_back(app);
    }
    for (int p = 0; p < 300; ++p) {
        ProcessUsage proc;
        proc.pid = 1000 + p;
        // The processes form a tree under pid 1 with up to five children each: p = 1 to 4 get
        // parent 1000, p = 7 gets 1001. Since p / 5 is below p, no process is its own ancestor.
        proc.ppid = p == 0 ? 1 : 1000 + p / 5;
        proc.name = "process-name-" + std::to_string(p);
        proc.path = "/usr/lib/example/app" + std::to_string(p % appCount) + "/bin/" + proc.name;
        proc.uid = 1000;
        // Taken by reference so that the pid lands in the stored app; it stays valid because
        // s.apps no longer grows. Each app ends with 300 / 60 = 5 pids, app 7 with 1007, 1067,
        // 1127, 1187 and 1247.
        AppUsage& app = s.apps[static_cast<size_t>(p % appCount)];
        proc.groupID = app.id;
        app.pids.push_back(proc.pid);
        proc.cpu = 300.0 / (p + 1);
        proc.memory = 10000000ull * static_cast<unsigned>(300 - p);
        proc.threads = 4 + p % 20;
        proc.started = s.date - std::chrono::hours(1 + p);
        s.processes.push_back(proc);
    }
    for (int i = 0; i < 10; ++i)
        shared.ports.push_back({1000 + i, 3000 + i, "127.0.0.1", "node",
                                "/home/dev/projects/site" + std::to_string(i),
                                "site" + std::to_string(i), i % 2 == 0});
    for (int i = 0; i < 2; ++i) {
        AgentSession agent{2000 + i,
                           "Claude Code",
                           "/home/dev/projects/site" + std::to_string(i),
                           s.date - std::chrono::minutes(30),
                           12.5,
                           700000000,
                           {}};
        // Steps of 20 keep the two agents' child pids apart: 3000 to 3014 and 3020 to 3034.
        for (int c = 0; c < 15; ++c)
            agent.children.push_back(
                {3000 + 20 * i + c, "node /home/dev/projects/tool.js --worker " + std::to_string(c),
                 0.5, 20000000});
        shared.agents.push_back(agent);
    }

    auto text = encodeJson(shared);
    // Returns before the output is opened, so a failed encoding does not truncate an existing
    // file.
    if (!text) return 1;
    std::ofstream(argv[1], std::ios::binary | std::ios::trunc) << *text;
    return 0;
}
