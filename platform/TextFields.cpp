/*
 * Cuts text into pieces and reads numbers from them. The pieces are views, so nothing is copied
 * and the caller's text must outlive them. keyedValue builds on splitLines and trim to find one
 * value in a longer text. The number parsers take a text as a whole or give nothing, so
 * surrounding blanks must be trimmed first.
 */
#include "platform/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vellicor {

std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// A final newline adds no empty line, while blank lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Unlike splitLines, this keeps the empty piece after a final separator: "a,,b," split on a comma
// gives "a", "", "b" and "". An empty text gives one empty piece.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    std::uint64_t v = 0;
    if (text.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that does not fit, so "12kB" would pass as 12 if the
    // end were not checked too.
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> parseSigned(std::string_view text) {
    std::int64_t v = 0;
    if (text.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDouble(std::string_view text) {
    double v = 0;
    if (text.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::string_view> keyedValue(std::string_view text, std::string_view key) {
    for (std::string_view line : splitLines(text)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (trim(line.substr(0, colon)) == key) return trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<std::int32_t> parseProcessID(std::string_view name) {
    if (name.empty() || name[0] < '1' || name[0] > '9') return std::nullopt;
    std::int64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the sum well inside 64 bits however long the name is;
        // 2147483648 is refused at its last digit.
        if (value > INT32_MAX) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace vellicor
