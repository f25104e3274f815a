#include "sampling/probes/ListeningPorts.h"

#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"
#include "platform/FileSystem.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

const fs::path tools = fs::path(VELLICOR_FIXTURES) / "tools";

std::string fixture(const std::string& name) {
    return readFile(tools / name).value_or("<missing fixture>");
}

// A home folder in a temporary place, with folders and project markers made on demand.
struct Home {
    fs::path root;
    Home() {
        root = fs::temp_directory_path() / ("vellicor-home-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Home() { fs::remove_all(root); }
    std::string folder(const std::string& relative) const {
        fs::create_directories(root / relative);
        return (root / relative).string();
    }
    void marker(const std::string& relative) const {
        fs::create_directories((root / relative).parent_path());
        if (relative.ends_with(".git"))
            fs::create_directories(root / relative);
        else
            std::ofstream(root / relative) << "{}";
    }
};

FakeProcess process(std::optional<std::string> path, std::optional<std::string> cwd) {
    FakeProcess p;
    p.path = std::move(path);
    p.cwd = std::move(cwd);
    return p;
}

ListeningPort port(std::int32_t pid, std::int64_t number, std::string address, std::string command,
                   std::optional<std::string> directory, std::optional<std::string> project,
                   bool idle) {
    return ListeningPort{pid,
                         number,
                         std::move(address),
                         std::move(command),
                         std::move(directory),
                         std::move(project),
                         idle};
}

} // namespace

TEST(ListeningPorts, ParsesLsofOutput) {
    Home home;
    home.marker("code/shop/.git");
    std::string shopSrc = home.folder("code/shop/web/src");

    FakeProcessSource source;
    source.add(501, process("/usr/local/bin/node", shopSrc));
    source.add(612, process("/usr/bin/python3.11", "/"));
    source.add(700, process("/usr/sbin/rootd", "/"));
    source.add(313, process("/usr/lib/systemd/systemd-resolved", "/"));
    source.add(888, process("/opt/web/bin/web", home.root.string()));
    source.add(889, process("/opt/web/bin/web", std::nullopt));
    // 900 is listed by lsof but its executable cannot be read.

    const CPUByProcess cpu = {{501, 0.49}, {612, 0.5}, {888, 3}, {313, 0}};
    struct Case {
        const char* file;
        std::vector<ListeningPort> expected;
    };
    const Case cases[] = {
        {"lsof-listen.txt",
         {
             // the same port twice in one process set gives one record
             port(501, 3000, "all interfaces", "node", shopSrc, "shop", true),
             // IPv4 and IPv6 on one port: one record with the address printed first
             port(612, 5432, "127.0.0.1", "python3.11", "/", std::nullopt, false),
             port(612, 8080, "[::1]", "python3.11", "/", std::nullopt, false),
             // the same port under two processes gives two records, in lsof's order
             port(888, 9000, "all interfaces", "web", home.root.string(), std::nullopt, false),
             port(889, 9000, "all interfaces", "web", std::nullopt, std::nullopt, true),
         }},
        {"lsof-listen-bad.txt",
         {
             // Names without a port, ports that are not numbers, and sockets under a
             // process id that is not a positive number give nothing; a "p" line keeps the
             // command of the set before it.
             port(501, 4000, "all interfaces", "node", shopSrc, "shop", true),
             port(501, 4005, "[::]", "node", shopSrc, "shop", true),
         }},
        {"docker-stats-errors.txt", {}},
    };
    for (const auto& c : cases) {
        FakeToolLauncher launcher;
        launcher.executables.insert("/usr/bin/lsof");
        launcher.output = fixture(c.file);
        ProbeContext context{source, launcher, home.root.string(), 501};
        EXPECT_EQ(listeningPorts(cpu, context), c.expected) << c.file;
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].path, "/usr/bin/lsof");
        EXPECT_EQ(launcher.calls[0].arguments,
                  (std::vector<std::string>{"-nP", "-iTCP", "-sTCP:LISTEN", "-Fpcn"}));
        EXPECT_EQ(launcher.calls[0].timeout, std::chrono::seconds(8));
    }
}

TEST(ListeningPorts, NoLsofOrNoOutputGivesNoPorts) {
    FakeProcessSource source;
    source.add(501, process("/usr/local/bin/node", "/"));
    FakeToolLauncher missing;
    EXPECT_TRUE(listeningPorts({}, ProbeContext{source, missing, "/home/u", 501}).empty());
    EXPECT_TRUE(missing.calls.empty());

    FakeToolLauncher timedOut;
    timedOut.executables.insert("/usr/bin/lsof");
    timedOut.output.reset();
    EXPECT_TRUE(listeningPorts({}, ProbeContext{source, timedOut, "/home/u", 501}).empty());
}

TEST(ListeningPorts, SystemProcessesByExecutablePath) {
    struct Case {
        std::optional<std::string> path;
        bool system;
    };
    const Case cases[] = {
        {"/System/Library/CoreServices/launchd", true},
        {"/usr/libexec/rapportd", true},
        {"/usr/sbin/sshd", true},
        {"/sbin/init", true},
        {"/usr/lib/systemd/systemd-resolved", true},
        {"/lib/systemd/systemd-timesyncd", true},
        {"/usr/lib/snapd/snapd", true},
        {std::nullopt, true},
        {"/usr/bin/python3.11", false},
        {"/usr/lib/postgresql/15/bin/postgres", false},
        {"/home/u/.local/bin/sbin/tool", false},
        {"/usr/sbinx/tool", false},
    };
    for (const auto& c : cases) {
        FakeProcessSource source;
        source.add(42, process(c.path, std::nullopt));
        FakeToolLauncher launcher;
        EXPECT_EQ(isSystemProcess(42, ProbeContext{source, launcher, "/home/u", 0}), c.system)
            << c.path.value_or("(none)");
    }
}

TEST(ListeningPorts, ProjectNameWalksUpToTheNearestMarker) {
    Home home;
    home.marker("code/shop/.git");
    home.marker("code/site/package.json");
    home.marker("deep/a/.git");    // six levels above g: not examined
    home.marker("deep2/b/go.mod"); // five levels above g: found
    home.marker(".git");           // the home folder itself is never examined
    std::string h = home.root.string();
    struct Case {
        std::string directory;
        std::optional<std::string> project;
    };
    const Case cases[] = {
        {home.folder("code/shop/web/src"), "shop"},
        {home.folder("code/shop"), "shop"},
        {home.folder("code/site/public"), "site"},
        {home.folder("scratch"), "scratch"},
        {home.folder("deep/a/b/c/d/e/f/g"), "g"},
        {home.folder("deep2/a/b/c/d/e/f/g"), "g"},
        {home.folder("deep2/b/c/d/e/f/g"), "b"},
        {home.folder("code/shop/web/src") + "/", "shop"},
        {"/", std::nullopt},
        {h, std::nullopt},
        {h + "/", std::nullopt},
        {"/nonexistent/place/tool", "tool"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectName(c.directory, h), c.project) << c.directory;
}

TEST(ListeningPorts, SortsByProjectThenPortWithoutProjectLast) {
    std::vector<ListeningPort> ports = {
        port(1, 3000, "", "", std::nullopt, "api", true),
        port(2, 1, "", "", std::nullopt, std::nullopt, true),
        port(3, 9000, "", "", std::nullopt, "Web", true),
        port(4, 80, "", "", std::nullopt, "api", true),
        port(5, 80, "", "", std::nullopt, "api", true),
        port(6, 10, "", "", std::nullopt, "~a", true),
    };
    sortListeningPorts(ports);
    std::vector<std::int32_t> order;
    for (const auto& p : ports)
        order.push_back(p.pid);
    // Code-point order: "W" < "a" < "~" < "~a"; equal keys and ports keep their order.
    EXPECT_EQ(order, (std::vector<std::int32_t>{3, 4, 5, 1, 2, 6}));
}

TEST(ListeningPorts, CPUOfTheFirstEntryOfAPidCounts) {
    std::vector<ProcessUsage> processes(3);
    processes[0].pid = 7;
    processes[0].cpu = 0.1;
    processes[1].pid = 7;
    processes[1].cpu = 50;
    processes[2].pid = 8;
    processes[2].cpu = 2;
    auto cpu = cpuByProcess(processes);
    EXPECT_EQ(cpu.size(), 2u);
    EXPECT_EQ(cpu.at(7), 0.1);
    EXPECT_EQ(cpu.at(8), 2);

    EXPECT_EQ(lastIndexOfCharacter("[::1]:8080", ':'), 5u);
    EXPECT_EQ(lastIndexOfCharacter("nocolon", ':'), std::nullopt);
}
