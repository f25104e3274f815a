#pragma once

// Starting the app at login, through the user's autostart folder.

#include "platform/LoginItem.h"
#include "platform/SystemLog.h"

namespace vellicor {

// Registers (on) or unregisters (off) the login item. A failure is written to the system log
// as "Vellicor: login item change failed: " and the reason; the caller is not told.
void setLaunchAtLogin(bool on, LoginItem& item, SystemLog& log);

// This copy of the app's login item: its autostart entry. Made on first use and kept for the
// life of the program.
LoginItem& standardLoginItem();

// The same for this copy of the app: its autostart entry and the system log.
void setLaunchAtLogin(bool on);

// True when this copy of the app starts at login.
bool isLaunchAtLoginEnabled();

} // namespace vellicor
