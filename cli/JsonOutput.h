#pragma once

// The pretty JSON form of tavry's "--json" output: one member per line, two blanks of indent
// per level, " : " between key and value, keys in ascending order (digit runs compared as
// numbers, letters without regard to case), dates in ISO 8601.

#include "model/JsonCodec.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Key order of the pretty form: "load1" < "load5" < "load15", "bundleID" < "bundlePath".
bool jsonKeyLess(std::string_view a, std::string_view b);

// The pretty text of a JSON value (no final line feed).
std::string prettyJsonText(const OrderedJson& value);

// The pretty text of a record or list of records; absent when a number is not finite.
template <class T> std::optional<std::string> prettyJson(const T& value) {
    try {
        return prettyJsonText(encodeValue(value, DateForm::iso8601));
    } catch (const EncodeError&) {
        return std::nullopt;
    }
}

} // namespace vellicor
