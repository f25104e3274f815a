#pragma once

// A single-instance line with a scripted other copy: `other` is what `answeringCopy` finds.
// It records what this copy sends and whether it listened; `deliver` plays a later copy's
// message arriving.

#include "platform/InstanceChannel.h"

#include <vector>

namespace vellicor {

class FakeInstanceChannel final : public InstanceChannel {
public:
    std::optional<std::string> other;
    std::vector<InstanceMessage> sent;
    bool listening = false;
    std::function<void(InstanceMessage, const std::string&)> handler;

    std::optional<std::string> answeringCopy() override { return other; }
    bool send(InstanceMessage message) override {
        sent.push_back(message);
        return other.has_value();
    }
    bool listen() override { return listening = true; }
    void setMessageHandler(std::function<void(InstanceMessage, const std::string&)> h) override {
        handler = std::move(h);
    }

    void deliver(InstanceMessage message, const std::string& sender) {
        if (handler) handler(message, sender);
    }
};

} // namespace vellicor
