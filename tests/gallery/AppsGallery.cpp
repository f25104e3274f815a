// The Apps page as a user sees it on a busy developer machine: grouped by app with one app
// open and selected, as a flat process list, searched down to nothing, and the compact table
// the overview shows; in the main window, light and dark.

#include "gallery/Gallery.h"
#include "support/PageRig.h"
#include "ui/pages/ContentView.h"
#include "ui/pages/apps/AppTable.h"
#include "ui/pages/apps/AppsView.h"
#include "ui/pages/apps/ProcessTable.h"

using namespace vellicor;
using namespace vellicor::test;

namespace {

// The same processes seen two ways, which must agree: an app's pids name entries in processes, and
// each process carries its app's id as groupID.
struct Sample {
    std::vector<AppUsage> apps;
    std::vector<ProcessUsage> processes;
};

Sample developerMachine() {
    Sample s;
    // Shared by all apps, so pids stay unique across the sample: 1200, 1237, 1274 and so on.
    std::int32_t nextPid = 1200;
    // Adds one app and its processes, summing the app's CPU from theirs. Memory, disk and network
    // are given as totals for the app.
    auto add = [&](std::string id, std::string name, std::optional<std::string> bundle,
                   std::vector<std::pair<std::string, double>> processes, std::uint64_t memory,
                   double disk = 0, double net = 0, double energy = 0, std::uint32_t uid = 1000) {
        AppUsage a;
        // Copied, not moved, because the loop below still needs id for each groupID.
        a.id = id;
        a.name = std::move(name);
        a.bundlePath = std::move(bundle);
        a.memory = memory;
        // One disk figure is split 70 to 30 and one network figure 80 to 20; 420'000 of disk
        // becomes 294'000 read and 126'000 written.
        a.diskRead = disk * 0.7, a.diskWrite = disk * 0.3;
        a.netIn = net * 0.8, a.netOut = net * 0.2;
        a.energy = energy;
        for (const auto& [pname, cpu] : processes) {
            ProcessUsage p;
            p.pid = nextPid;
            nextPid += 37;
            // The first process hangs off pid 1 and the others become its children.
            p.ppid = a.pids.empty() ? 1 : a.pids.front();
            p.name = pname;
            p.uid = uid;
            p.groupID = id;
            p.cpu = cpu;
            // An equal share by whole-number division, so 88'000'000 over three processes gives
            // 29'333'333 each and drops the remainder.
            p.memory = memory / processes.size();
            // Busier processes get more threads: 62.5 CPU gives 4 + 62 = 66.
            p.threads = 4 + std::int64_t(cpu);
            a.pids.push_back(p.pid);
            a.cpu += cpu;
            s.processes.push_back(p);
        }
        s.apps.push_back(a);
    };
    add("code", "Visual Studio Code", "/usr/share/applications/code.desktop",
        {{"code", 14.2},
         {"code --type=renderer", 62.5},
         {"code --type=gpu-process", 18.0},
         {"code --type=utility (extension host)", 9.4}},
        3'400'000'000, 420'000, 8'000, 6.1);
    add("firefox", "Firefox", "/usr/share/applications/firefox-esr.desktop",
        {{"firefox-esr", 6.3}, {"Web Content", 2.1}, {"Web Content", 0.4}, {"WebExtensions", 0.2}},
        2'150'000'000, 12'000, 310'000, 2.4);
    add("cargo", "cargo", std::nullopt, {{"cargo", 1.5}, {"rustc", 96.0}, {"rustc", 91.2}},
        5'100'000'000, 24'000'000, 0, 9.8);
    add("docker", "dockerd", std::nullopt, {{"dockerd", 0.8}, {"containerd", 0.3}}, 180'000'000,
        2'000, 900, 0, 0);
    add("postgres", "postgres", std::nullopt,
        {{"postgres", 0.1}, {"postgres: walwriter", 0.0}, {"postgres: checkpointer", 0.0}},
        96'000'000, 0, 0, 0, 102);
    add("slack", "Slack", "/usr/share/applications/slack.desktop",
        {{"slack", 1.1}, {"slack --type=renderer", 0.9}}, 620'000'000, 0, 4'200, 0.3);
    // Qt labels and buttons can take a single ampersand as a shortcut mark, so this name shows
    // whether it is drawn as plain text.
    add("terminal", "Terminal & Shells", "/usr/share/applications/org.gnome.Terminal.desktop",
        {{"gnome-terminal-server", 0.4}, {"zsh", 0.0}, {"zsh", 0.0}}, 88'000'000);
    add("cupsd", "cupsd", std::nullopt, {{"cupsd", 0.0}}, 9'000'000, 0, 0, 0, 0);
    add("tracker", "tracker-miner-fs-3", std::nullopt, {{"tracker-miner-fs-3", 0.0}}, 41'000'000);
    add("node", "node", std::nullopt, {{"node dev-server.js", 3.4}}, 410'000'000, 0, 90'000, 0.2);
    return s;
}

void fill(PageRig& rig) {
    Sample sample = developerMachine();
    // Comes first because it supplies the whole snapshot, of which the lines below replace single
    // fields.
    Snapshot s = figures(0.46, 0.12, 0.71);
    s.apps = sample.apps;
    s.processes = sample.processes;
    s.systemCPU = 4.37;
    rig.monitor().setSnapshot(s);
}

} // namespace

// Each picture has its own PageRig, so a selection or a switched-off grouping does not carry over
// to the next. The rig is filled before the page is built.
GALLERY_SECTION(apps) {
    {
        PageRig rig;
        fill(rig);
        rig.app.setSidebar(SidebarItem::apps);
        // Must match an id given in developerMachine.
        rig.app.setSelectedApp("code");
        gallery.shoot("apps-grouped", {1220, 820},
                      [&] { return new ContentView(rig.env(), defaultPageMakers()); });
    }
    {
        PageRig rig;
        fill(rig);
        rig.app.setSidebar(SidebarItem::apps);
        rig.fixed.prefs.setGroupByApp(false);
        gallery.shoot("apps-flat", {1220, 820}, [&] {
            // The pages are built inside ContentView, so the table has to be looked up among its
            // children. The 1000 equals the default uid in add; postgres and cupsd run under other
            // users.
            auto* window = new ContentView(rig.env(), defaultPageMakers());
            // The user whose processes these are, whoever runs the gallery.
            if (auto* table = window->findChild<ProcessTable*>()) table->setCurrentUser(1000);
            return window;
        });
    }
    {
        PageRig rig;
        fill(rig);
        gallery.shoot("apps-nothing-matches", {1000, 360}, [&] {
            auto* page = new AppsView(rig.env());
            page->setSearch("no such app");
            return page;
        });
    }
    {
        PageRig rig;
        fill(rig);
        gallery.shoot("apps-compact-table", {420, 260}, [&] {
            auto* table = new AppTable(rig.env(), true);
            std::vector<AppUsage> top = rig.monitor().snapshot().apps;
            // Works on a copy, so the snapshot keeps all ten apps. With fewer than five, resize
            // would add blank entries instead of cutting.
            top.resize(5);
            table->setApps(top);
            return table;
        });
    }
}
