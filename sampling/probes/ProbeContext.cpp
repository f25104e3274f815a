/*
 * Small text rules for reading tool output: splitting lines, parsing numbers and taking the last
 * part of a path. The number parsers drop a leading plus sign and leave the rest to the shared
 * field readers.
 */
#include "sampling/probes/ProbeContext.h"

#include "platform/TextFields.h"

#include <climits>

namespace vellicor {

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    auto lines = splitLines(text);
    std::erase_if(lines, [](std::string_view line) { return line.empty(); });
    return lines;
}

namespace {

// The readers of kernel files take no plus sign; tool output may carry one.
std::string_view withoutPlus(std::string_view text) {
    // The sign goes only when a digit follows, so "+5" becomes "5" while "+-5" is passed on whole.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    return text;
}

} // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    auto value = parseInt64(text);
    // Checked at 64 bits before narrowing, so 2147483648 gives no value instead of wrapping to a
    // negative one.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> parseInt64(std::string_view text) {
    return parseSigned(withoutPlus(text));
}

std::optional<std::uint64_t> parseUInt64(std::string_view text) {
    return parseUnsigned(withoutPlus(text));
}

// "/usr/bin/" gives "bin", "//" gives "/", and an empty path gives an empty text.
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace vellicor
