/*
 * Fills an Arguments record in separate passes over the same list: one picks the command word, and
 * the others look up each option by exact match.
 */
#include "cli/Arguments.h"

#include "model/TextFields.h"

#include <algorithm>
#include <limits>

namespace vellicor {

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
        // Option values are passed over by their form, not their position: in "-n 3 --sort cpu
        // apps" the first four words are skipped and "apps" is taken.
        if (arg.starts_with("-") || parseInt64(arg) || isSortKey(arg)) continue;
        out.command = arg;
        break;
    }
    out.json = contains(args, "--json");
    // Needs the command word, so it must follow the loop.
    out.help = out.command == "help" || contains(args, "-h") || contains(args, "--help");
    // A value that doesn't parse leaves the default of 15; a negative one becomes 0.
    if (auto value = optionValue(args, "-n"))
        if (auto n = parseInt64(*value)) out.count = std::max<std::int64_t>(*n, 0);
    if (auto key = optionValue(args, "--sort")) out.sortKey = *key;
    return out;
}

} // namespace vellicor
