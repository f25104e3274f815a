#pragma once

// Small text helpers for everything that reads text it did not write: /proc and /sys files,
// tool output, file names, command-line arguments. Numbers are read with std::from_chars
// (locale-independent, no allocation). Views point into the text they were cut from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

std::string_view trim(std::string_view text);
std::vector<std::string_view> splitLines(std::string_view text);
// The lines of a tool's output: split at line feeds, empty lines dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text);
// Words separated by runs of spaces and tabs.
std::vector<std::string_view> splitWords(std::string_view text);
// The pieces between the separators, empty pieces kept.
std::vector<std::string_view> splitOn(std::string_view text, char separator);
std::vector<std::string_view> splitOn(std::string_view text, std::string_view separator);

// Whole-text numbers in decimal; anything else (signs where none belong, trailing bytes,
// overflow) is absent.
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
std::optional<std::int64_t> parseSigned(std::string_view text);
std::optional<double> parseDouble(std::string_view text); // finite values only

// A whole decimal number as people and tools write it: digits after one optional sign ("+"
// also for the unsigned form); absent when anything else is in the text or the value does not
// fit.
std::optional<std::int32_t> parseInt32(std::string_view text);
std::optional<std::int64_t> parseInt64(std::string_view text);
std::optional<std::uint64_t> parseUInt64(std::string_view text);

// A process id as /proc names its folder: a positive decimal without sign or leading zero.
std::optional<std::int32_t> parseProcessID(std::string_view name);

// Exactly `count` decimal digits at `at` (dates written as "yyyy-MM-dd"); absent when the
// text is too short or holds anything else there. Inline: a snapshot's dates call it six
// times for every process.
inline std::optional<int> parseFixedDigits(std::string_view text, std::size_t at,
                                           std::size_t count) {
    if (at > text.size() || count > text.size() - at || count == 0 || count > 9)
        return std::nullopt;
    // Digits alone, in one pass: nine of them cannot overflow.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
        if (digit > 9) return std::nullopt;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// The value of "Key: value" lines (/proc/meminfo, /proc/cpuinfo): the text after the first
// line whose key, trimmed, equals `key`; absent when there is none.
std::optional<std::string_view> keyedValue(std::string_view text, std::string_view key);

// The last component of a path: "b" for "/a/b" and "/a/b/", "/" for "/", "" for "".
std::string lastPathComponent(std::string_view path);

} // namespace vellicor
