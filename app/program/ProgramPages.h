#pragma once

// The main window's pages as the program has them: the pages of every page library. The
// libraries that build on the main window's own (diagnosis and cleanup, the tools pages) put
// their pages and the inspector and first-run sheets in place here.

#include "ui/pages/PageMakers.h"

namespace vellicor {

class HistoryStore;
class AppHistoryStore;
class PageServices;

// The makers keep the references: the services outlive every page made.
PageMakers programPageMakers(PageServices& services, const HistoryStore& history,
                             const AppHistoryStore& appHistory);

} // namespace vellicor
