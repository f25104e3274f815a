#pragma once

// Reading values out of the property maps that the graphics and power sources give.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace vellicor {

// The entry's integer value (a fraction truncated) when it is present and a number.
std::optional<std::int64_t> registryInt(const nlohmann::json& map, std::string_view key);
// The entry's value as a double when it is present and a number.
std::optional<double> registryDouble(const nlohmann::json& map, std::string_view key);
// The entry when it is present and a boolean.
std::optional<bool> registryBool(const nlohmann::json& map, std::string_view key);
// The entry when it is present and text.
std::optional<std::string> registryText(const nlohmann::json& map, std::string_view key);
// The entry when it is present and a map.
const nlohmann::json* registryMap(const nlohmann::json& map, std::string_view key);

} // namespace vellicor
