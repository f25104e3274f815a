#include "platform/SettingsFile.h"

#include "model/JsonCodec.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path configHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return fs::path(pw->pw_dir) / ".config";
    return "/tmp";
}

std::optional<SettingValue> fromJson(const json& v) {
    switch (v.type()) {
    case json::value_t::boolean:
        return SettingValue{v.get<bool>()};
    case json::value_t::number_integer:
        return SettingValue{v.get<std::int64_t>()};
    case json::value_t::number_unsigned: {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX))
            return SettingValue{static_cast<std::int64_t>(u)};
        return SettingValue{static_cast<double>(u)};
    }
    case json::value_t::number_float:
        return SettingValue{v.get<double>()};
    case json::value_t::string:
        return SettingValue{v.get<std::string>()};
    case json::value_t::array: {
        std::vector<std::string> list;
        for (const auto& e : v) {
            if (!e.is_string()) return std::nullopt;
            list.push_back(e.get<std::string>());
        }
        return SettingValue{std::move(list)};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

SettingsFile::SettingsFile(fs::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file_, ec))) return; // first launch: nothing stored
    // Only a regular file: a pipe put there would hold the start before the event loop runs,
    // where not even a request to quit is heard.
    auto text = readRegularFile(file_);
    // Unknown keys are written back as they are, indented: a value nested without bound
    // would make every rewrite grow with the square of its depth. Beyond the limit the file
    // counts as unreadable.
    json parsed = text ? parseOutsideJson(*text) : json(json::value_t::discarded);
    if (parsed.is_object())
        stored_ = std::move(parsed);
    else
        unreadable_ = true;
}

fs::path SettingsFile::defaultLocation() {
    return configHome() / "Vellicor" / "settings.json";
}

std::optional<SettingValue> SettingsFile::storedValue(std::string_view key) const {
    auto it = stored_.find(key);
    if (it == stored_.end()) return std::nullopt;
    return fromJson(*it);
}

void SettingsFile::storeValue(std::string_view key, SettingValue value) {
    std::visit([&](const auto& v) { stored_[std::string(key)] = v; }, value);
    save();
}

void SettingsFile::removeValue(std::string_view key) {
    // Nothing to write when the key is not there.
    if (stored_.erase(std::string(key)) > 0) save();
}

void SettingsFile::save() {
    createFolders(file_.parent_path()); // a failure shows up at the write
    if (unreadable_) {
        fs::path aside = file_;
        aside += ".bad";
        // Without the old file safely aside, keep the new values in memory only.
        if (std::rename(file_.c_str(), aside.c_str()) != 0 && errno != ENOENT) return;
        unreadable_ = false;
    }
    // Strings come from this program, but a stray invalid byte must not make the dump throw.
    writeFileAtomically(file_, stored_.dump(2, ' ', false, json::error_handler_t::replace) + "\n",
                        0600);
}

} // namespace vellicor
