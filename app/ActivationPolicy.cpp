#include "app/ActivationPolicy.h"

#include "app/AppState.h"

#include <QWidget>

namespace vellicor {

namespace {
ActivationPolicy current = ActivationPolicy::regular;
}

ActivationPolicy activationPolicy() {
    return current;
}

void setActivationPolicy(ActivationPolicy policy) {
    current = policy;
    for (QWidget* w : AppState::mainWindows())
        applyActivationPolicy(*w);
}

void applyActivationPolicy(QWidget& window) {
    const bool tool = current == ActivationPolicy::accessory;
    if (window.windowFlags().testFlag(Qt::Tool) == tool) return;
    // Changing the flags of a shown top-level window hides it; show it again.
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::Tool, tool);
    if (visible) window.show();
}

} // namespace vellicor
