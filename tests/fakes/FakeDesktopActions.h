#pragma once

// Desktop actions kept in a list instead of on the bus; a test calls them by name.

#include "platform/DesktopActions.h"

#include <stdexcept>

namespace vellicor {

class FakeDesktopActions final : public DesktopActions {
public:
    std::vector<DesktopAction> published;
    int publications = 0;
    std::function<void()> onPublish;

    bool publish(std::vector<DesktopAction> actions) override {
        published = std::move(actions);
        ++publications;
        if (onPublish) onPublish();
        return true;
    }

    const DesktopAction& action(const std::string& name) const {
        for (const auto& a : published)
            if (a.name == name) return a;
        throw std::out_of_range(name);
    }
};

} // namespace vellicor
