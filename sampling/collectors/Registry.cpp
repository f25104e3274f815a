/*
 * Typed lookups in JSON objects: each function finds its key through one shared helper, checks the
 * stored type and gives an empty result when the map is not an object, the key is absent or the
 * type differs.
 */
#include "sampling/collectors/Registry.h"

#include <cmath>
#include <limits>

namespace vellicor {

namespace {

const nlohmann::json* entry(const nlohmann::json& map, std::string_view key) {
    if (!map.is_object()) return nullptr;
    auto it = map.find(key);
    // The pointer leads into the map itself, so it holds only while the map lives and keeps that
    // element.
    return it == map.end() ? nullptr : &*it;
}

} // namespace

std::optional<std::int64_t> registryInt(const nlohmann::json& map, std::string_view key) {
    const auto* e = entry(map, key);
    if (!e || !e->is_number()) return std::nullopt;
    if (e->is_number_float()) {
        double d = std::trunc(e->get<double>());
        // Casting a double outside the 64-bit range is undefined, so the bounds lie just inside
        // it; -2.9 passes as -2.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (e->is_number_unsigned()) {
        auto u = e->get<std::uint64_t>();
        // A larger unsigned value would come out negative.
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return e->get<std::int64_t>();
}

std::optional<double> registryDouble(const nlohmann::json& map, std::string_view key) {
    const auto* e = entry(map, key);
    if (!e || !e->is_number()) return std::nullopt;
    return e->get<double>();
}

std::optional<bool> registryBool(const nlohmann::json& map, std::string_view key) {
    const auto* e = entry(map, key);
    if (!e || !e->is_boolean()) return std::nullopt;
    return e->get<bool>();
}

std::optional<std::string> registryText(const nlohmann::json& map, std::string_view key) {
    const auto* e = entry(map, key);
    if (!e || !e->is_string()) return std::nullopt;
    return e->get<std::string>();
}

const nlohmann::json* registryMap(const nlohmann::json& map, std::string_view key) {
    const auto* e = entry(map, key);
    return e && e->is_object() ? e : nullptr;
}

} // namespace vellicor
