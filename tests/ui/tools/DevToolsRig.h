#pragma once

// What the developer and agents pages are tested and drawn with: the page rig (a Monitor with
// fixed lists), a tool launcher that runs nothing and answers docker and brew from fixed text,
// signals into a table, and a thread pool of the test's own. Plus the sample lists the tests
// and the gallery share.

#include "fakes/FakeProcessSignals.h"
#include "fakes/FakeToolLauncher.h"
#include "sampling/WorkPool.h"
#include "support/PageRig.h"
#include "ui/tools/agents/AgentsView.h"
#include "ui/tools/developer/DeveloperView.h"

#include <chrono>
#include <memory>

namespace vellicor::test {

inline const std::string dockerPath = "/usr/local/bin/docker";
inline const std::string brewPath = "/opt/homebrew/bin/brew";
inline const std::string dockerStats = "stats --no-stream --format {{json .}}";

struct DevToolsRig {
    PageRig rig;
    FakeToolLauncher tools;
    FakeProcessSignals processSignals;
    WorkPool pool{2};

    ~DevToolsRig() { pool.wait(); }

    Monitor& monitor() { return rig.monitor(); }

    DeveloperView* developer() {
        rig.app.setSidebar(SidebarItem::developer);
        return new DeveloperView(
            rig.env(), {.tools = &tools, .processSignals = &processSignals, .pool = &pool});
    }
    AgentsView* agents() {
        rig.app.setSidebar(SidebarItem::agents);
        return new AgentsView(rig.env(), processSignals);
    }

    // Docker installed, its daemon answering with two containers.
    void dockerRunning() {
        tools.executables.insert(dockerPath);
        tools.outputFor[dockerStats] =
            R"({"ID":"3f2a9c1b7e4d","Name":"shop-postgres-1","CPUPerc":"0.42%","MemUsage":"38.5MiB / 7.66GiB","NetIO":"1.2kB / 848B","BlockIO":"0B / 0B"})"
            "\n"
            R"({"ID":"9b8e77c0a1f2","Name":"shop-redis-1","CPUPerc":"0.18%","MemUsage":"4.1MiB / 7.66GiB","NetIO":"656B / 0B","BlockIO":"0B / 0B"})"
            "\n";
    }
    // Docker installed, no daemon: the run prints nothing.
    void dockerStopped() {
        tools.executables.insert(dockerPath);
        tools.outputFor[dockerStats] = std::nullopt;
    }
    // Homebrew with three formulae and a cask, two of them outdated.
    void brewInstalled() {
        tools.executables.insert(brewPath);
        tools.outputFor["outdated --verbose"] =
            "node (21.6.1) < 21.7.0\nvisual-studio-code (1.86.2) < 1.87.0\n";
        tools.outputFor["list --formula --versions"] =
            "git 2.44.0\nnode 21.6.1\npython@3.12 3.12.2\n";
        tools.outputFor["list --cask --versions"] = "visual-studio-code 1.86.2\n";
    }
};

// A fixed time, for start times and the running times measured from them.
inline Time at(double secondsSince1970) {
    return timeFromSecondsSince1970(secondsSince1970);
}

inline std::vector<ListeningPort> samplePorts(const std::string& home) {
    return {
        {.pid = 4120,
         .port = 5173,
         .address = "127.0.0.1",
         .command = "node",
         .directory = home + "/Work/Shop",
         .project = "Shop"},
        {.pid = 4188,
         .port = 8000,
         .address = "all interfaces",
         .command = "python3",
         .directory = home + "/Work/Shop/api",
         .project = "Shop",
         .idle = true},
        {.pid = 5301,
         .port = 3000,
         .address = "::1",
         .command = "ruby",
         .directory = home + "/Work/blog",
         .project = "blog"},
        {.pid = 6012,
         .port = 65535,
         .address = "all interfaces",
         .command = "R&D server",
         .directory = "/srv/tools",
         .idle = true},
    };
}

inline std::vector<AgentSession> sampleAgents(const std::string& home, Time now) {
    using namespace std::chrono;
    return {
        {.pid = 7001,
         .tool = "Claude Code",
         .directory = home + "/Work/Shop",
         .started = now - minutes(83),
         .cpu = 12.4,
         .memory = 612ull << 20,
         .children =
             {{.pid = 7010, .command = "node vite --port 5173", .cpu = 9.5, .memory = 220ull << 20},
              {.pid = 7022, .command = "npm test -- --watch", .cpu = 0.3, .memory = 98ull << 20},
              {.pid = 7031, .command = "rg -n TODO src", .cpu = 250, .memory = 14ull << 20}}},
        {.pid = 6900,
         .tool = "Codex",
         .started = now - seconds(42),
         .cpu = 0.8,
         .memory = 145ull << 20},
    };
}

// `page` shown the way the main window shows it, off screen.
template <class Page> std::unique_ptr<Page> shownPage(Page* page) {
    std::unique_ptr<Page> shown(page);
    shown->setAttribute(Qt::WA_DontShowOnScreen);
    shown->resize(980, 900);
    shown->show();
    QApplication::processEvents();
    return shown;
}

// Whether `widget` shows in its window.
inline bool showing(QWidget* widget) {
    return widget->isVisibleTo(widget->window());
}

} // namespace vellicor::test
