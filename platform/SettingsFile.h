#pragma once

// The settings store of the app on Linux: one JSON object in
// $XDG_CONFIG_HOME/Vellicor/settings.json (when XDG_CONFIG_HOME is absolute), else
// ~/.config/Vellicor/settings.json. The file is read once, when the store is made; every write
// replaces it atomically (file 0600, the Vellicor folder made 0700), holding only the keys
// written, never the registered defaults. Keys it does not know are kept as they are.
//
// A file that exists but cannot be read (or is no regular file: a pipe is never waited on),
// is not a JSON object or nests deeper than
// `maxOutsideJsonDepth` reads as empty, so every key gives its default; it is renamed to
// "settings.json.bad" before the first new file is written, so nothing the user had set is
// silently lost.
//
// The app makes one over the default location and hands it to every part that keeps
// settings, so no writer replaces the file with an older copy of another's keys.

#include "platform/SettingsStore.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace vellicor {

class SettingsFile final : public SettingsStore {
public:
    explicit SettingsFile(std::filesystem::path file);

    // Where the app keeps its settings, by the rule above (nothing is created).
    static std::filesystem::path defaultLocation();

    const std::filesystem::path& path() const { return file_; }

protected:
    std::optional<SettingValue> storedValue(std::string_view key) const override;
    void storeValue(std::string_view key, SettingValue value) override;
    void removeValue(std::string_view key) override;

private:
    void save();

    std::filesystem::path file_;
    nlohmann::json stored_ = nlohmann::json::object();
    bool unreadable_ = false; // the file on disk is not ours to overwrite until moved aside
};

} // namespace vellicor
