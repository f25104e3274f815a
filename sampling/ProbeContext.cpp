/*
 * Cuts text into lines, pieces and words, reads whole decimal numbers and takes the last name off
 * a path. The splitters copy no characters: their views point into the caller's text, which must
 * outlive them. The number readers share one template that takes the entire text or nothing, so a
 * space or unit beside the digits makes the result absent.
 */
#include "sampling/ProbeContext.h"

#include <charconv>

namespace vellicor {

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        // Steps over the line feed; after a last line without one this is size + 1, which ends the
        // loop.
        at = end + 1;
    }
    return lines;
}

std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    size_t at = 0;
    for (;;) {
        // An empty separator would be found at `at` again and again without moving it, so it
        // counts as not found.
        size_t end = separator.empty() ? std::string_view::npos : text.find(separator, at);
        if (end == std::string_view::npos) {
            // `at` may equal the size here, which substr allows: "a,b," split at "," gives "a",
            // "b" and an empty piece.
            pieces.push_back(text.substr(at));
            return pieces;
        }
        pieces.push_back(text.substr(at, end - at));
        at = end + separator.size();
    }
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back(text.substr(start, end - start));
        at = end;
    }
    return pieces;
}

namespace {

template <typename Int> std::optional<Int> parseWhole(std::string_view text, bool minusAllowed) {
    // from_chars reads an optional minus and then digits; a plus is taken off here.
    std::string_view number = text;
    size_t firstDigit = 0;
    if (!number.empty() && number[0] == '+')
        number.remove_prefix(1);
    else if (minusAllowed && !number.empty() && number[0] == '-')
        firstDigit = 1;
    // Refuses a second sign: "+-5" has lost its plus by now, and from_chars would read the rest as
    // -5 for a signed type.
    if (number.size() <= firstDigit || number[firstDigit] < '0' || number[firstDigit] > '9')
        return std::nullopt;
    Int value{};
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    return parseWhole<std::int32_t>(text, true);
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    return parseWhole<std::int64_t>(text, true);
}

std::optional<std::uint64_t> parseUInt64(std::string_view text) {
    return parseWhole<std::uint64_t>(text, false);
}

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    // A path of slashes alone has shrunk to one by now; without this case it would give an empty
    // name.
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace vellicor
