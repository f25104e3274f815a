/*
 * Checks the snapshot that is written to a file for others to read: which processes are kept, how
 * the text looks, and that the file is replaced whole or not at all. Monitor::sharedSnapshot picks
 * the content, and Monitor::writeShared puts it on disk. A crowded snapshot with known counts
 * feeds most of the tests, so its pid pattern and their expected figures have to change together.
 */
#include "model/JsonCodec.h"
#include "platform/FileSystem.h"
#include "sampling/Monitor.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// Gives a test its own folder and removes it with everything inside at the end of the scope, also
// when an ASSERT returns early.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / "vellicor-snapshot-XXXXXX";
        // mkdtemp writes the chosen letters over the XXXXXX in place, so it needs a writable copy
        // of the name.
        std::string name = path.string();
        if (::mkdtemp(name.data())) path = name;
    }
    ~TempFolder() { fs::remove_all(path); }
};

ProcessUsage process(std::int32_t pid, double cpu, std::uint64_t memory) {
    ProcessUsage p;
    p.pid = pid;
    p.name = "p" + std::to_string(pid);
    p.cpu = cpu;
    p.memory = memory;
    return p;
}

// 450 processes: 130 idle ones with neither CPU nor memory, 170 with memory only, and 150 busy
// ones whose CPU repeats every ten processes, so many share one figure.
Snapshot crowdedSnapshot() {
    Snapshot s = Snapshot::empty();
    // The 450 pids are ten rounds of 45. Each round has 13 idle ones (remainders 0 to 12), 17 with
    // memory only (13 to 29) and 15 busy ones (30 to 44), whose CPU lies between 1 and 10.
    for (std::int32_t pid = 1; pid <= 450; ++pid) {
        if (pid % 45 < 13)
            s.processes.push_back(process(pid, 0, 0));
        else if (pid % 45 < 30)
            s.processes.push_back(process(pid, 0, 4096 * pid));
        else
            s.processes.push_back(process(pid, double(1 + pid % 10), 0));
    }
    for (const char* id : {"zed", "alpha", "mid"}) {
        AppUsage a;
        a.id = a.name = id;
        a.cpu = id[0] == 'a' ? 0 : 5; // some idle, in no particular order
        s.apps.push_back(a);
    }
    return s;
}

} // namespace

TEST(SnapshotFile, KeepsTheBusiest300ProcessesByCPUInStableOrderAndEveryApp) {
    Snapshot s = crowdedSnapshot();
    std::size_t withUse = 0;
    for (const auto& p : s.processes)
        withUse += p.cpu > 0 || p.memory != 0;
    // 170 with memory and 150 busy ones: more than the limit of 300, so the test really reaches
    // the cut.
    ASSERT_EQ(withUse, 320u);

    SharedSnapshot shared = Monitor::sharedSnapshot(s, {}, {});
    const auto& kept = shared.snapshot.processes;
    ASSERT_EQ(kept.size(), 300u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i].cpu > 0 || kept[i].memory != 0) << kept[i].pid;
        if (i == 0) continue;
        EXPECT_GE(kept[i - 1].cpu, kept[i].cpu);
        // Pids rise in the input, so within one CPU figure a stable sort leaves them rising. An
        // unstable sort could reorder the ties and change who is cut.
        if (kept[i - 1].cpu == kept[i].cpu) {
            EXPECT_LT(kept[i - 1].pid, kept[i].pid); // stable
        }
    }
    // The 150 busy ones, then the memory-only ones in snapshot order until 300: the last 20
    // of those (387 to 389 and 418 to 434) are cut.
    EXPECT_EQ(kept[149].cpu, 1);
    EXPECT_EQ(kept[150].cpu, 0);
    EXPECT_EQ(kept[150].pid, 13);
    // 150 places remain after the busy ones. Eight rounds of 17 fill 136, and the other 14 go to
    // pids 373 to 386.
    EXPECT_EQ(kept.back().pid, 386);

    ASSERT_EQ(shared.snapshot.apps.size(), 3u); // written whole and in the snapshot's order
    EXPECT_EQ(shared.snapshot.apps[0].id, "zed");
    EXPECT_EQ(shared.snapshot.apps[1].id, "alpha");
    EXPECT_EQ(shared.snapshot.apps[2].id, "mid");
}

TEST(SnapshotFile, LeavesOutIdleProcessesEvenWhenFewRemain) {
    Snapshot s = Snapshot::empty();
    s.processes = {process(1, 0, 0), process(2, 0.5, 0), process(3, 0, 1), process(4, 0, 0)};
    // Copied rather than bound by reference, because the shared snapshot it comes from is a
    // temporary that ends with this line.
    const auto kept = Monitor::sharedSnapshot(s, {}, {}).snapshot.processes;
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pid, 2);
    // A single byte of memory is enough to stay, and it ranks after any process with CPU use.
    EXPECT_EQ(kept[1].pid, 3);
}

TEST(SnapshotFile, IsCompactOwnerOnlyAndReadsBackWithPortsAndAgents) {
    TempFolder dir;
    const fs::path file = dir.path / "snapshot.json";
    ListeningPort port;
    port.pid = 2;
    port.port = 5173;
    port.address = "127.0.0.1";
    port.command = "node";
    AgentSession agent;
    agent.pid = 3;
    agent.tool = "Claude Code";

    Snapshot s = crowdedSnapshot();
    Monitor::writeShared(s, {port}, {agent}, file);

    const auto text = readFile(file);
    ASSERT_TRUE(text);
    // No line breaks and no space after a colon means no indentation was added. The check works
    // because none of the values used here contains either.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(text->find(": "), std::string::npos);
    // Only the owner may read and write. The mask leaves out special bits that are not part of the
    // comparison.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto back = decodeJson<SharedSnapshot>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->snapshot.processes.size(), 300u);
    EXPECT_EQ(back->snapshot.apps.size(), 3u);
    EXPECT_EQ(back->ports, std::vector<ListeningPort>{port});
    EXPECT_EQ(back->agents, std::vector<AgentSession>{agent});
    EXPECT_EQ(fs::directory_iterator(dir.path)->path(), file); // no temporary left behind
}

TEST(SnapshotFile, AFigureThatIsNotANumberKeepsThePreviousFile) {
    TempFolder dir;
    const fs::path file = dir.path / "snapshot.json";
    Monitor::writeShared(crowdedSnapshot(), {}, {}, file);
    const auto before = readFile(file);
    ASSERT_TRUE(before);

    Snapshot bad = crowdedSnapshot();
    // JSON has no way to write NaN, so the snapshot cannot be encoded, and the whole write has to
    // be given up before the old file is touched.
    bad.apps[1].cpu = NAN;
    Monitor::writeShared(bad, {}, {}, file);
    EXPECT_EQ(readFile(file), before);
}

TEST(SnapshotFile, AReaderNeverSeesAPartialFileWhileItIsRewritten) {
    TempFolder dir;
    const fs::path file = dir.path / "snapshot.json";
    // Two contents of different sizes, each well beyond one page.
    Snapshot small = crowdedSnapshot();
    // Pids 1 to 60 hold 25 idle ones, so 35 processes are written, against 300 for the large
    // snapshot.
    small.processes.resize(60);
    const Snapshot large = crowdedSnapshot();
    // The two complete texts are worked out beforehand, so the reader can compare every read with
    // them and needs no parsing to spot a mixture.
    const auto smallText = encodeJson(Monitor::sharedSnapshot(small, {}, {}));
    const auto largeText = encodeJson(Monitor::sharedSnapshot(large, {}, {}));
    ASSERT_TRUE(smallText && largeText);
    // The file must exist before the reader starts, because a failed read counts as torn.
    Monitor::writeShared(small, {}, {}, file);

    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, torn{0};
    std::thread reader([&] {
        while (writing) {
            const auto text = readFile(file);
            ++reads;
            if (!text || (*text != *smallText && *text != *largeText)) ++torn;
        }
    });
    // Even rounds write the large text and odd ones the small, so each write changes both content
    // and length.
    for (int i = 0; i < 200; ++i)
        Monitor::writeShared(i % 2 ? small : large, {}, {}, file);
    // The reader loops until this is cleared; joining first would wait forever.
    writing = false;
    reader.join();

    // Without a single read, the count of torn ones would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
}
