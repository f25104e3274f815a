#include "ui/pages/PageMakers.h"

#include "ui/pages/PlaceholderPage.h"
#include "ui/pages/overview/OverviewView.h"

namespace vellicor {

QWidget* makeDefaultPage(SidebarItem item, const PageEnvironment& env) {
    // The pages of this library take their place here as they are built.
    switch (item) {
    case SidebarItem::overview:
        // The program's maker hands in the user's name, the boot time and the shared Dev
        // Cleanup scanner; without them (tests, the gallery) the page greets without a name,
        // shows no uptime and never scans the home folder of the machine it runs on.
        return new OverviewView(env, {});
    default:
        return new PlaceholderPage(env.app);
    }
}

PageMakers defaultPageMakers() {
    return {.page = makeDefaultPage, .inspector = {}, .onboarding = {}};
}

} // namespace vellicor
