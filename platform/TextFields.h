#pragma once

// Small text helpers for the readers of /proc, /sys and tool output. Views point into the
// text they were cut from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

std::string_view trim(std::string_view text);
std::vector<std::string_view> splitLines(std::string_view text);
// Words separated by runs of spaces and tabs.
std::vector<std::string_view> splitWords(std::string_view text);
std::vector<std::string_view> splitOn(std::string_view text, char separator);

// Whole-text numbers in decimal; anything else (signs where none belong, trailing bytes,
// overflow) is absent.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
std::optional<std::int64_t> parseSigned(std::string_view text);
// A process id as /proc names its folder: a positive decimal without sign or leading zero.
std::optional<std::int32_t> parseProcessID(std::string_view name);
std::optional<double> parseDouble(std::string_view text);

// The value of "Key: value" lines (/proc/meminfo, /proc/cpuinfo): the text after the first
// line whose key, trimmed, equals `key`; absent when there is none.
std::optional<std::string_view> keyedValue(std::string_view text, std::string_view key);

} // namespace vellicor
