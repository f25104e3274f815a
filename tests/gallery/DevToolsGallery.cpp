// The developer and coding-agents pages as a user sees them, from fixed lists and tools that
// answer from fixed text: with content (ports in projects, Docker containers and Homebrew
// packages loaded, an agent session open on its processes) and empty (nothing listening, no
// tools, no agents).

#include "gallery/Gallery.h"
#include "model/SharedFolder.h"
#include "ui/tools/DevToolsRig.h"
#include "ui/tools/agents/SessionCard.h"

#include <QTest>
#include <cstdio>

using namespace vellicor;
using namespace vellicor::test;

namespace {

constexpr QSize pageSize{980, 900};

std::string home() {
    return userHomeFolder().string();
}

// Loads what the page offers to load and waits for it, as a user who pressed both buttons.
DeveloperView* loaded(DevToolsRig& tools) {
    auto* view = tools.developer();
    view->loadDocker();
    view->loadBrew();
    if (!QTest::qWaitFor([&] { return view->docker() && view->brew(); }, 5000))
        std::fprintf(stderr, "gallery: the tools did not answer in time\n");
    return view;
}

} // namespace

GALLERY_SECTION(developer) {
    {
        DevToolsRig tools;
        tools.monitor().setPorts(samplePorts(home()));
        tools.dockerRunning();
        tools.brewInstalled();
        gallery.shoot("developer", pageSize, [&] { return loaded(tools); });
        gallery.shoot("developer-outdated", pageSize, [&] {
            auto* view = loaded(tools);
            view->setOnlyOutdated(true);
            return view;
        });
        gallery.shoot("developer-not-loaded", pageSize, [&] { return tools.developer(); });
    }
    {
        DevToolsRig tools;
        tools.dockerStopped();
        tools.brewInstalled();
        tools.tools.outputFor["outdated --verbose"] = "";
        tools.tools.outputFor["list --cask --versions"] = "";
        tools.tools.outputFor["list --formula --versions"] = "git 2.44.0\n";
        gallery.shoot("developer-no-daemon", pageSize, [&] { return loaded(tools); });
    }
    {
        DevToolsRig tools;
        gallery.shoot("developer-empty", pageSize, [&] { return tools.developer(); });
    }
}

GALLERY_SECTION(agents) {
    {
        DevToolsRig tools;
        tools.monitor().setAgents(sampleAgents(home(), now()));
        gallery.shoot("agents", pageSize, [&] {
            auto* view = tools.agents();
            view->toggleExpanded(7001);
            return view;
        });
        gallery.shoot("agents-closed", pageSize, [&] { return tools.agents(); });
    }
    {
        DevToolsRig tools;
        gallery.shoot("agents-empty", pageSize, [&] { return tools.agents(); });
    }
}
