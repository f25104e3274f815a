#include "ui/pages/PageMakers.h"

#include "ui/pages/PlaceholderPage.h"

namespace vellicor {

QWidget* makeDefaultPage(SidebarItem item, const PageEnvironment& env) {
    // The pages of this library take their place here as they are built.
    (void)item;
    return new PlaceholderPage(env.app);
}

PageMakers defaultPageMakers() {
    return {.page = makeDefaultPage, .inspector = {}, .onboarding = {}};
}

} // namespace vellicor
