#pragma once

// What the settings window works with: the settings, the two histories, the alert engine's
// muted apps, the update checker, the login item, the command link and the MCP client texts.
// The app hands in its own services; tests and the gallery hand in theirs. The tabs keep the
// references.

#include <functional>
#include <optional>
#include <string>

namespace vellicor {

class AlertEngine;
class AppHistoryStore;
class HistoryStore;
class LoginItem;
class Prefs;
class SystemLog;
class UpdateChecker;

struct SettingsEnvironment {
    Prefs& prefs;
    HistoryStore& history;
    AppHistoryStore& appHistory;
    AlertEngine& alerts;
    UpdateChecker& updates;
    LoginItem& loginItem;
    SystemLog& log; // where a failed login-item change is noted

    // The terminal command `tavry`.
    struct CommandLink {
        std::function<bool()> isInstalled;
        // None on success and when the user dismissed the password dialog; else the message.
        std::function<std::optional<std::string>()> install;
    } commandLink;

    // The texts with which AI apps start `tavry-mcp`.
    struct McpTexts {
        std::function<std::string()> addCommandLine;
        std::function<std::string()> json;
        std::function<std::string()> toml;
    } mcp;
};

} // namespace vellicor
