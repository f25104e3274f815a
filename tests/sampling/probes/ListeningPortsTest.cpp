/*
 * Covers the list of listening ports from raw sockets to sorted records. The main test joins three
 * sources by pid: sockets from one fake, paths and working folders from another, and CPU figures
 * from a map. The remaining tests take the steps singly: which executables belong to the system,
 * how a folder leads to a project name, how records are sorted and how the CPU map is built.
 * Project names are looked up on the real file system, which is why a temporary home folder is
 * made.
 */
#include "sampling/probes/ListeningPorts.h"

#include "fakes/FakeListeningSockets.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeToolLauncher.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vellicor;
namespace fs = std::filesystem;

namespace {

// A home folder in a temporary place, with folders and project markers made on demand.
struct Home {
    fs::path root;
    Home() {
        // The pid in the name keeps test programs running at the same time apart. A folder of that
        // name may be left from a run that broke off, so it is cleared first; old markers in it
        // would change project names.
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
        // A ".git" marker is made as a folder and the others as small files, so both kinds are
        // looked up. The parent folders must exist first, since opening an ofstream does not
        // create them.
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

// The argument order follows the fields of ListeningPort, which is filled by position: a change in
// the order of its fields must be made here too.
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

TEST(ListeningPorts, UsersOwnListenersWithTheirProjects) {
    Home home;
    home.marker("code/shop/.git");
    std::string shopSrc = home.folder("code/shop/web/src");

    FakeProcessSource source;
    // Pids 313 and 700 run from system folders and drop out of the result, as does 900, which has
    // no entry. 888 works in the home folder itself and 889 has no known folder, so neither gets a
    // project.
    source.add(501, process("/usr/local/bin/node", shopSrc));
    source.add(612, process("/usr/bin/python3.11", "/"));
    source.add(700, process("/usr/sbin/rootd", "/"));
    source.add(313, process("/usr/lib/systemd/systemd-resolved", "/"));
    source.add(888, process("/opt/web/bin/web", home.root.string()));
    source.add(889, process("/opt/web/bin/web", std::nullopt));
    // 900 holds a socket but its executable cannot be read.

    FakeListeningSockets sockets;
    sockets.sockets = {
        {313, "systemd-resolve", false, "127.0.0.53", 53},
        {501, "node", false, "0.0.0.0", 3000},
        {501, "node", true, "::", 3000},
        {612, "python3.11", false, "127.0.0.1", 5432},
        {612, "python3.11", true, "::1", 5432},
        {612, "python3.11", true, "::1", 8080},
        {700, "rootd", false, "0.0.0.0", 22},
        {888, "web", true, "::", 9000},
        {889, "web", true, "::", 9000},
        {900, "gone", false, "0.0.0.0", 6000},
        {612, "bad\xff", false, "192.168.1.20", 9229},
    };
    // Idle means below 0.5: 0.49 for pid 501 is idle, 0.5 for 612 is not. Pid 889 is absent from
    // the map and counts as idle.
    const CPUByProcess cpu = {{501, 0.49}, {612, 0.5}, {888, 3}, {313, 0}};
    FakeToolLauncher tools;
    // lsof is present for the fake launcher, so the check for no calls below does not pass merely
    // because there was nothing to run.
    tools.executables = {"/usr/sbin/lsof", "/usr/bin/lsof"};
    // The last 501 is the user id; that the node process has the same number as its pid has no
    // meaning.
    ProbeContext context{source, tools, home.root.string(), 501};
    EXPECT_EQ(listeningPorts(cpu, sockets, context),
              (std::vector<ListeningPort>{
                  // IPv4 and IPv6 on one port of one process: one record with the first address
                  port(501, 3000, "all interfaces", "node", shopSrc, "shop", true),
                  port(612, 5432, "127.0.0.1", "python3.11", "/", std::nullopt, false),
                  port(612, 8080, "[::1]", "python3.11", "/", std::nullopt, false),
                  // the same port under two processes gives two records, in the reader's order
                  port(888, 9000, "all interfaces", "web", home.root.string(), std::nullopt, false),
                  port(889, 9000, "all interfaces", "web", std::nullopt, std::nullopt, true),
                  // names are shown as text, whatever bytes they hold
                  port(612, 9229, "192.168.1.20", "bad\xef\xbf\xbd", "/", std::nullopt, false),
              }));
    EXPECT_TRUE(tools.calls.empty()) << "no tool runs";

    sockets.sockets.clear();
    EXPECT_TRUE(listeningPorts(cpu, sockets, context).empty());
}

TEST(ListeningPorts, SystemProcessesByExecutablePath) {
    struct Case {
        std::optional<std::string> path;
        bool system;
    };
    // Matching goes by whole leading folders: "/usr/sbinx" is not "/usr/sbin", and an "sbin"
    // deeper in a home path does not count. Under /usr/lib only some folders are system ones, so
    // postgres there stays visible. A process with an unknown path is taken as a system process,
    // which keeps it off the list.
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
    // The search starts in the folder itself and goes up at most five levels. Where no marker is
    // found, the folder's own name is used: "scratch" stays "scratch" despite the ".git" in the
    // home folder above it. The folder under "deep2/a" gives "g" because the marker lies in its
    // neighbour "deep2/b". A trailing slash changes nothing, the root and the home folder give no
    // name, and a folder that does not exist still yields its last component.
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
    // The pids only label the records so that the order can be read back. Pid 2 has no project and
    // sorts as if it were "~": after ordinary names, but before "~a". Pids 4 and 5 are equal in
    // project and port and show that the sort is stable.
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
    // Pid 7 is listed twice with figures on either side of the idle limit, so taking the later
    // one, 50 instead of 0.1, would turn an idle process into a busy one.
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
}
