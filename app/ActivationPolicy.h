#pragma once

// Whether the app presents itself as an ordinary app (its main window in the taskbar) or as
// a tray-only accessory (the main window a tool window that skips the taskbar). The setting
// "showInDock" chooses it; this is the one place that holds the choice and applies it.

class QWidget;

namespace vellicor {

enum class ActivationPolicy { regular, accessory };

// The policy in force; regular until set.
ActivationPolicy activationPolicy();

// Sets the policy and applies it at once to every main window that exists.
void setActivationPolicy(ActivationPolicy policy);

// Applies the policy in force to one top-level window; the main window calls it when it is
// made. A visible window stays visible.
void applyActivationPolicy(QWidget& window);

} // namespace vellicor
