#pragma once

// One result of the slowness check: what was found, how much it matters, and what the user
// can do about it. A check returns a list of them, highest severity first; within one list
// `id` is unique and is what the page keys each card by.

#include "app/SidebarItem.h"
#include "model/Snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vellicor {

struct Finding {
    // Ordered by raw value: a higher one matters more.
    enum class Severity : int {
        good = 0,     // the single all-clear finding of a check that found nothing
        info = 1,     // worth knowing, not slowing the machine now
        warning = 2,  // slowing the machine
        critical = 3, // must be fixed
    };

    // Quit this app. The whole record is kept, so the button still names and can quit the app
    // after later samples have replaced the snapshot it came from.
    struct Quit {
        AppUsage app;
    };
    // Show this page of the main window.
    struct Open {
        SidebarItem page;
    };
    // Open this address; `label` is the button's text.
    struct Link {
        std::string label;
        std::string address;
    };
    using Action = std::variant<Quit, Open, Link>;

    std::string id;
    Severity severity = Severity::info;
    std::string symbol; // the symbol name drawn on the card
    std::string title;
    std::string detail;
    std::vector<Action> actions; // the card's buttons, in this order
};

// The severity of a raw value; none outside 0 to 3.
std::optional<Finding::Severity> severityFromRaw(std::int64_t raw);

// Highest severity first; findings of equal severity keep their order.
void sortFindingsBySeverity(std::vector<Finding>& findings);

} // namespace vellicor
