#include "app/ProgramPages.h"

namespace vellicor {

PageMakers programPageMakers() {
    PageMakers makers = defaultPageMakers();
    makers.page = [](SidebarItem item, const PageEnvironment& env) -> QWidget* {
        switch (item) {
        // The diagnosis, cleanup and tools pages take their place here as they are built.
        default:
            return makeDefaultPage(item, env);
        }
    };
    return makers;
}

} // namespace vellicor
