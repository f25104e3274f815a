#pragma once

#include "platform/LoginItem.h"

namespace vellicor {

// A login item that is registered or not in memory; `error` makes every change fail with it.
class FakeLoginItem final : public LoginItem {
public:
    bool registered = false;
    std::optional<std::string> error;

    std::optional<std::string> registerItem() override {
        if (error) return error;
        registered = true;
        return std::nullopt;
    }
    std::optional<std::string> unregisterItem() override {
        if (error) return error;
        registered = false;
        return std::nullopt;
    }
    bool isRegistered() override { return registered; }
};

} // namespace vellicor
