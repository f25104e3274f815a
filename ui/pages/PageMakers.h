#pragma once

// How the main window makes what it shows: the page of each sidebar item (made anew on every
// visit) and the contents of its two sheets. This library's makers give its own pages and a
// plain placeholder for every page not built yet; the program puts the pages of the other
// page libraries in their place (they depend on this one, so it cannot name them).

#include "app/PageEnvironment.h"
#include "app/SidebarItem.h"

#include <cstdint>
#include <functional>

class QWidget;

namespace vellicor {

struct PageMakers {
    // A new page for the item; never null.
    std::function<QWidget*(SidebarItem, const PageEnvironment&)> page;
    // The inspector sheet's content for a process id; none: no inspector to show.
    std::function<QWidget*(std::int32_t pid, const PageEnvironment&)> inspector;
    // The first-run sheet's content; none: no first-run sheet to show.
    std::function<QWidget*(const PageEnvironment&)> onboarding;
};

// This library's pages, with a placeholder for each page that is not built yet.
QWidget* makeDefaultPage(SidebarItem item, const PageEnvironment& env);

// `makeDefaultPage` and no sheets.
PageMakers defaultPageMakers();

} // namespace vellicor
