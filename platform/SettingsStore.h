#pragma once

// The app's settings store: typed values under text keys, written through at once, with
// registered defaults that answer for keys never written and are never stored themselves.
// Subclasses provide the storage (a JSON file in the user's config folder, or memory in the
// tests); the typed reads and their fallbacks live here so every store behaves alike.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vellicor {

using SettingValue =
    std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>>;
using SettingValues = std::map<std::string, SettingValue, std::less<>>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Adds fallbacks for keys that hold no usable value; kept in memory only, never written.
    // A later registration of the same key replaces the earlier one.
    void registerDefaults(const SettingValues& defaults);

    // Typed reads. Each gives the stored value when it has the kind asked for (any finite
    // number for the numeric reads, truncated toward zero for `readInt`), else the registered
    // default read the same way, else 0, false or none. A value of the wrong kind or a number
    // that is not finite therefore reads as the default, never as an error.
    double readDouble(std::string_view key) const;
    std::int64_t readInt(std::string_view key) const;
    bool readBool(std::string_view key) const;
    std::optional<std::string> readString(std::string_view key) const;
    std::optional<std::vector<std::string>> readStringList(std::string_view key) const;

    // Typed writes, stored at once. A double that is not finite is not stored (the key keeps
    // what it had): such a value never reaches the settings file.
    void writeDouble(std::string_view key, double value);
    void writeInt(std::string_view key, std::int64_t value);
    void writeBool(std::string_view key, bool value);
    void writeString(std::string_view key, std::string_view value);
    void writeStringList(std::string_view key, const std::vector<std::string>& value);
    // Removes the key, so that it reads as its default again; a missing key is no error.
    void remove(std::string_view key) { removeValue(key); }

protected:
    // The value stored under the key, or none when nothing usable is stored there.
    virtual std::optional<SettingValue> storedValue(std::string_view key) const = 0;
    // Stores the value under the key; failures are the store's own business.
    virtual void storeValue(std::string_view key, SettingValue value) = 0;
    virtual void removeValue(std::string_view key) = 0;

private:
    template <class Convert>
    auto read(std::string_view key, Convert convert) const -> decltype(convert(SettingValue{}));

    SettingValues defaults_;
};

} // namespace vellicor
