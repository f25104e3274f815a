#pragma once

// The desktop's light or dark preference, set by the test; `set` tells the listener like the
// desktop does.

#include "platform/DesktopAppearance.h"

namespace vellicor {

class FakeDesktopAppearance : public DesktopAppearance {
public:
    ColorSchemePreference preference = ColorSchemePreference::none;

    ColorSchemePreference colorScheme() const override { return preference; }
    void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    void set(ColorSchemePreference p) {
        preference = p;
        if (handler_) handler_();
    }

private:
    std::function<void()> handler_;
};

} // namespace vellicor
