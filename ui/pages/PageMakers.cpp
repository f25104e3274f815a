#include "ui/pages/PageMakers.h"

#include "ui/pages/PlaceholderPage.h"
#include "ui/pages/apps/AppsView.h"
#include "ui/pages/overview/OverviewView.h"
#include "ui/pages/resources/BatteryView.h"
#include "ui/pages/resources/CPUView.h"
#include "ui/pages/resources/DiskView.h"
#include "ui/pages/resources/GPUView.h"
#include "ui/pages/resources/MemoryView.h"
#include "ui/pages/resources/NetworkView.h"
#include "ui/pages/resources/SensorsView.h"

namespace vellicor {

QWidget* makeDefaultPage(SidebarItem item, const PageEnvironment& env) {
    // The pages of this library; the program's makers add those of the libraries above it
    // (diagnosis, Dev Cleanup, History, Developer, Agents).
    switch (item) {
    case SidebarItem::overview:
        // The program's maker hands in the user's name, the boot time and the shared Dev
        // Cleanup scanner; without them (tests, the gallery) the page greets without a name,
        // shows no uptime and never scans the home folder of the machine it runs on.
        return new OverviewView(env, {});
    case SidebarItem::apps:
        return new AppsView(env);
    case SidebarItem::cpu:
        return new CPUView(env);
    case SidebarItem::memory:
        return new MemoryView(env);
    case SidebarItem::disk:
        // The machine's lsof, UDisks2 and signals, each used only on the user's click.
        return new DiskView(env, DiskView::Actions::standard());
    case SidebarItem::network:
        return new NetworkView(env);
    case SidebarItem::gpu:
        return new GPUView(env);
    case SidebarItem::battery:
        return new BatteryView(env);
    case SidebarItem::sensors:
        return new SensorsView(env);
    default:
        return new PlaceholderPage(env.app);
    }
}

PageMakers defaultPageMakers() {
    return {.page = makeDefaultPage, .inspector = {}, .onboarding = {}};
}

} // namespace vellicor
