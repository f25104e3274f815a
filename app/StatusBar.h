#pragma once

// The tray items, one per chosen metric. The sampling core reaches them only through
// `rebuild` (after the list of metrics changes) and `refresh` (after every sample and when
// their look changes). Both are safe with no tray host and no window: they then only keep
// track of which items there should be.

#include "sampling/settings/MenuMetric.h"

#include <QObject>
#include <string>
#include <vector>

namespace vellicor {

class StatusBar : public QObject {
    Q_OBJECT
public:
    // The app's one set of tray items, made on first use and kept for the life of the program.
    static StatusBar& shared();

    StatusBar() = default;

    // Makes the items match the settings' list of metrics, then refreshes them.
    void rebuild();

    // Redraws every existing item from the latest sample; nothing to do without items.
    void refresh();

    // The identifiers of the items in place (raw metric values), in order of the list.
    const std::vector<std::string>& itemIdentifiers() const { return items_; }

    // One item per listed metric (repeats share one), in list order; an empty list gives the
    // single fallback item "cpu".
    static std::vector<std::string> itemIdentifiersFor(const std::vector<MenuMetric>& metrics);

private:
    std::vector<std::string> items_;
};

} // namespace vellicor
