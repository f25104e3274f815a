#pragma once

// The apps table as a screen reader sees it: a table with a row per line (apps and the
// processes of open apps) and a cell per column, each with its text. An app's first cell can
// be expanded and collapsed and says whether it is; the selected app's row reads as selected
// and the keyboard's current row as focused. The cells read the table live, so a new sample
// needs no event unless rows come or go (the table then sends a reset).

#include <cstddef>

namespace vellicor {

class AppTable;

// Registers the interface with Qt's accessibility once; AppTable calls it.
void installAppTableAccessible();

// Tells a listening screen reader that the keyboard moved to `line` of `table`.
void notifyAppTableFocus(AppTable* table, std::size_t line);

} // namespace vellicor
