#pragma once

// The main window's pages as the program has them: the pages of every page library. The
// libraries that build on the main window's own (diagnosis and cleanup, the tools pages) put
// their pages and the inspector and first-run sheets in place here.

#include "ui/pages/PageMakers.h"

namespace vellicor {

PageMakers programPageMakers();

} // namespace vellicor
