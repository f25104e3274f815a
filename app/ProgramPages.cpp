#include "app/ProgramPages.h"

#include "fix/cleanup/CleanupScanner.h"
#include "fix/cleanup/CleanupView.h"

namespace vellicor {

PageMakers programPageMakers() {
    PageMakers makers = defaultPageMakers();
    makers.page = [](SidebarItem item, const PageEnvironment& env) -> QWidget* {
        switch (item) {
        case SidebarItem::cleanup:
            return new CleanupView(CleanupScanner::shared(), CleanupView::Desktop::standard());
        // The diagnosis and tools pages take their place here as they are built.
        default:
            return makeDefaultPage(item, env);
        }
    };
    return makers;
}

} // namespace vellicor
