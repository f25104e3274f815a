/*
 * Cuts text into lines, words, pieces and path components, and reads whole strings as numbers. The
 * cutters return views, so the caller's text must outlive them; lastPathComponent alone returns a
 * copy. The number readers that accept a plus sign strip it first and then share the strict
 * from_chars readers, and a failure comes back as an absent value.
 */
#include "model/TextFields.h"

#include <charconv>
#include <climits>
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

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Looping on leftover text keeps a final line feed from adding an empty line: "a\n\nb\n" gives
    // "a", "" and "b". A carriage return stays on its line.
    while (!text.empty()) {
        auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    auto lines = splitLines(text);
    std::erase_if(lines, [](std::string_view line) { return line.empty(); });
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

std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    return splitOn(text, std::string_view(&separator, 1));
}

// Empty text gives one empty piece, and "a,,b" split on "," gives "a", "" and "b". The separator
// needs at least one character, since a match at the very start moves the text on by that length
// alone.
std::vector<std::string_view> splitOn(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    while (true) {
        auto end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + separator.size());
    }
    return parts;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    std::uint64_t v = 0;
    if (text.empty()) return std::nullopt;
    // from_chars stops at the first character it can't use and still reports success, so p must
    // have reached the end: "12kB" stops after two digits and is refused.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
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
    // from_chars also reads "inf" and "nan"; the finite test turns them away.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// People and tools may write a plus sign; the kernel's files never do.
std::string_view withoutPlus(std::string_view text) {
    // Asking for a digit after the plus keeps "+-5" whole, so from_chars refuses it instead of
    // reading -5.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    auto value = parseInt64(text);
    // The range is tested at 64 bits, before the cast: 2147483648 parses but is one too large.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    return parseSigned(withoutPlus(text));
}

std::optional<std::uint64_t> parseUInt64(std::string_view text) {
    return parseUnsigned(withoutPlus(text));
}

std::optional<std::string_view> keyedValue(std::string_view text, std::string_view key) {
    for (std::string_view line : splitLines(text)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // The first colon divides the line, so a value may hold more of them. A key with nothing
        // after its colon gives an empty view, not an absent one.
        if (trim(line.substr(0, colon)) == key) return trim(line.substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<std::int32_t> parseProcessID(std::string_view name) {
    // Turns away "self", "0" and "007", the last of which parseUnsigned would read as 7.
    if (name.empty() || name[0] < '1' || name[0] > '9') return std::nullopt;
    auto value = parseUnsigned(name);
    if (!value || *value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return "/";
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace vellicor
