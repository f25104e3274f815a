#pragma once

// Starting the app when the user logs in.

#include <optional>
#include <string>

namespace vellicor {

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Each answers none on success, else what went wrong.
    virtual std::optional<std::string> registerItem() = 0;
    virtual std::optional<std::string> unregisterItem() = 0;

    // True when the app is registered to start at login.
    virtual bool isRegistered() = 0;
};

} // namespace vellicor
