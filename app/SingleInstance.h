#pragma once

// One copy of the app per user. A copy that starts while another runs either hands over to it
// or takes over from it:
// - the same program started again (an installed app reopened, the same build run twice)
//   brings the running copy forward and quits;
// - another copy that is installed (or a build-tree program, which counts as installed) asks
//   the running copy to quit and carries on without waiting for it;
// - any other copy (one run from a removable disk or a downloads folder) brings the running
//   copy forward and quits.
// The copy that carries on answers later copies by the same rules: "activate" brings it
// forward, "terminate" quits it (unless the sender is this very program, which only
// reopens it).

#include "platform/InstanceChannel.h"

#include <functional>
#include <string>

namespace vellicor {

class SingleInstance {
public:
    struct Actions {
        std::function<void()> activate; // bring the main window forward
        std::function<void()> quit;     // end this copy through its event loop
    };

    // `program` is this copy's program; `installed` whether it runs from an install place.
    SingleInstance(InstanceChannel& channel, std::string program, bool installed, Actions actions);

    // Runs the check. True when this copy handed over and is quitting (`quit` was called): the
    // start-up goes no further. False when it carries on, answering later copies from now on.
    bool enforce();

private:
    void received(InstanceMessage message, const std::string& sender);

    InstanceChannel& channel_;
    std::string program_;
    bool installed_;
    Actions actions_;
};

} // namespace vellicor
