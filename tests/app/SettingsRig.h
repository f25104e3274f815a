#pragma once

// What the settings window and the first-run sheet are tested and drawn with: settings in
// memory, both histories in a folder of the rig's own, an alert engine whose muted apps live in
// the same settings, an update checker over a feed played by the rig, a login item in memory
// and a command link that is only a flag.

#include "app/settings/SettingsEnvironment.h"
#include "app/updates/UpdateChecker.h"
#include "fakes/FakeHttpClient.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeNotifier.h"
#include "fakes/FakeSettingsStore.h"
#include "fakes/FakeSystemLog.h"
#include "sampling/SerialQueue.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/settings/Prefs.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace vellicor::test {

struct SettingsRig {
    std::filesystem::path folder = [] {
        std::string t =
            (std::filesystem::temp_directory_path() / "vellicor-settings-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(t.data()));
    }();
    Time current = timeFromSecondsSince1970(1'800'000'000);
    FakeSettingsStore store;
    Prefs prefs{store};
    SerialQueue writer{"test-history"};
    HistoryStore history{[this] {
                             std::filesystem::create_directories(folder / "History");
                             return folder / "History";
                         },
                         [this] { return current; }, writer};
    AppHistoryStore appHistory{[this] { return folder / "AppHistory"; }, [this] { return current; },
                               [] { return 2.0; }, writer};
    FakeNotifier notifier;
    AlertEngine alerts{prefs, store, notifier, {}, [this] { return current; }};
    FakeHttpClient http;
    std::vector<std::string> updateAlerts; // the titles of the update checker's alerts
    UpdateChecker updates{{
        .settings = store,
        .http = http,
        .info = {.shortVersion = "1.2", .version = "41", .updateURL = std::nullopt},
        .builtInFeed = "https://updates.example/version.json",
        .systemVersion = "12",
        .prompts = {.update =
                        [this](const std::string& title, const std::string&) {
                            updateAlerts.push_back(title);
                            return UpdateChecker::UpdateAnswer::later;
                        },
                    .upToDate = [this](const std::string& title,
                                       const std::string&) { updateAlerts.push_back(title); },
                    .failed = [this](const std::string& title,
                                     const std::string&) { updateAlerts.push_back(title); }},
        .openURL = [](const QUrl&) { return true; },
    }};
    FakeLoginItem loginItem;
    FakeSystemLog log;
    bool linkInstalled = false;
    // What the next install does: none succeeds (the link is then in place), a message fails.
    std::vector<std::optional<std::string>> installResults;
    int installs = 0;
    std::string mcpPath = "/home/u/Applications/Vellicor/tavry-mcp";

    ~SettingsRig() {
        writer.sync([] {});
        std::filesystem::remove_all(folder);
    }

    SettingsEnvironment env() {
        return {
            .prefs = prefs,
            .history = history,
            .appHistory = appHistory,
            .alerts = alerts,
            .updates = updates,
            .loginItem = loginItem,
            .log = log,
            .commandLink = {.isInstalled = [this] { return linkInstalled; },
                            .install = [this]() -> std::optional<std::string> {
                                std::optional<std::string> result;
                                if (std::size_t(installs) < installResults.size())
                                    result = installResults[std::size_t(installs)];
                                ++installs;
                                if (!result) linkInstalled = true;
                                return result;
                            }},
            .mcp = {
                .addCommandLine = [this] { return "claude mcp add tavry -- \"" + mcpPath + "\""; },
                .json =
                    [this] {
                        return "{\n  \"mcpServers\": {\n    \"tavry\": { \"command\": \"" +
                               mcpPath + "\" }\n  }\n}";
                    },
                .toml = [this] { return "[mcp_servers.tavry]\ncommand = \"" + mcpPath + "\""; }},
        };
    }
};

} // namespace vellicor::test
