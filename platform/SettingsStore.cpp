/*
 * Gives typed access to settings that a derived class stores. Each typed read goes through one
 * template, which tries the stored value, then the registered default, and converts either to the
 * type asked for. Writes go straight to the derived class's storeValue and leave the defaults
 * alone.
 */
#include "platform/SettingsStore.h"

#include <cmath>

namespace vellicor {

namespace {

// Integers are accepted, since a whole number may have been stored as one. Infinity and NaN count
// as no value.
std::optional<double> asDouble(const SettingValue& v) {
    if (const auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::int64_t> asInt(const SettingValue& v) {
    // A fraction is cut toward zero, 2.9 to 2. The range is checked first because converting a
    // double that does not fit is undefined.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (const auto* d = std::get_if<double>(&v);
        d && std::isfinite(*d) && *d > -9223372036854775808.0 && *d < 9223372036854775808.0)
        return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

// No conversion at all: a stored 1 is not read as true.
template <class T> std::optional<T> asExactly(const SettingValue& v) {
    if (const auto* t = std::get_if<T>(&v)) return *t;
    return std::nullopt;
}

} // namespace

// A key registered again takes the later default.
void SettingsStore::registerDefaults(const SettingValues& defaults) {
    for (const auto& [key, value] : defaults)
        defaults_.insert_or_assign(key, value);
}

template <class Convert>
auto SettingsStore::read(std::string_view key, Convert convert) const
    -> decltype(convert(SettingValue{})) {
    // A stored value of the wrong type counts as missing: text under a key read as an integer,
    // with 5 as the default, gives 5. Only if the default does not convert either is the result
    // absent.
    if (auto stored = storedValue(key))
        if (auto value = convert(*stored)) return value;
    if (auto it = defaults_.find(key); it != defaults_.end()) return convert(it->second);
    return std::nullopt;
}

double SettingsStore::readDouble(std::string_view key) const {
    return read(key, asDouble).value_or(0.0);
}

std::int64_t SettingsStore::readInt(std::string_view key) const {
    return read(key, asInt).value_or(0);
}

bool SettingsStore::readBool(std::string_view key) const {
    return read(key, asExactly<bool>).value_or(false);
}

std::optional<std::string> SettingsStore::readString(std::string_view key) const {
    return read(key, asExactly<std::string>);
}

std::optional<std::vector<std::string>> SettingsStore::readStringList(std::string_view key) const {
    return read(key, asExactly<std::vector<std::string>>);
}

void SettingsStore::writeDouble(std::string_view key, double value) {
    // NaN and infinity are dropped without notice, and the earlier stored value stays.
    if (std::isfinite(value)) storeValue(key, value);
}

void SettingsStore::writeInt(std::string_view key, std::int64_t value) {
    storeValue(key, value);
}

void SettingsStore::writeBool(std::string_view key, bool value) {
    storeValue(key, value);
}

void SettingsStore::writeString(std::string_view key, std::string_view value) {
    storeValue(key, std::string(value));
}

void SettingsStore::writeStringList(std::string_view key, const std::vector<std::string>& value) {
    storeValue(key, value);
}

} // namespace vellicor
