/*
 * Asks the channel once for a running copy, then either hands over and quits or stays, with the
 * handler turning later messages into the two actions.
 */
#include "app/SingleInstance.h"

namespace vellicor {

SingleInstance::SingleInstance(InstanceChannel& channel, std::string program, bool installed,
                               Actions actions)
    : channel_(channel), program_(std::move(program)), installed_(installed),
      actions_(std::move(actions)) {}

bool SingleInstance::enforce() {
    const auto other = channel_.answeringCopy();
    if (other && (!installed_ || *other == program_)) {
        channel_.send(InstanceMessage::activate);
        if (actions_.quit) actions_.quit();
        return true;
    }
    if (other) channel_.send(InstanceMessage::terminate);
    // The handler is set before listening starts, so no message can arrive without one. It
    // captures `this`, so this object must outlive any call to it.
    channel_.setMessageHandler(
        [this](InstanceMessage message, const std::string& sender) { received(message, sender); });
    channel_.listen();
    return false;
}

void SingleInstance::received(InstanceMessage message, const std::string& sender) {
    if (message == InstanceMessage::terminate && sender != program_) {
        if (actions_.quit) actions_.quit();
    } else if (actions_.activate) {
        actions_.activate();
    }
}

} // namespace vellicor
