#include "cli/Arguments.h"

#include <algorithm>
#include <limits>

namespace vellicor {

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a negative number: its range reaches one further than the positive one.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<std::string> optionValue(const std::vector<std::string>& args,
                                       std::string_view option) {
    auto it = std::find(args.begin(), args.end(), option);
    if (it == args.end() || it + 1 == args.end()) return std::nullopt;
    return *(it + 1);
}

namespace {

bool isSortKey(std::string_view word) {
    return std::find(kSortKeys.begin(), kSortKeys.end(), word) != kSortKeys.end();
}

bool contains(const std::vector<std::string>& args, std::string_view word) {
    return std::find(args.begin(), args.end(), word) != args.end();
}

} // namespace

Arguments scanArguments(const std::vector<std::string>& args) {
    Arguments out;
    for (const auto& arg : args) {
        if (arg.starts_with("-") || parseDecimalInteger(arg) || isSortKey(arg)) continue;
        out.command = arg;
        break;
    }
    out.json = contains(args, "--json");
    out.help = out.command == "help" || contains(args, "-h") || contains(args, "--help");
    if (auto value = optionValue(args, "-n"))
        if (auto n = parseDecimalInteger(*value)) out.count = std::max<std::int64_t>(*n, 0);
    if (auto key = optionValue(args, "--sort")) out.sortKey = *key;
    return out;
}

} // namespace vellicor
