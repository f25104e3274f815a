#pragma once

// The command line of tavry. Option words may stand anywhere; the command word is the first
// argument that is not an option word, not an integer and not a sort key, so "-n 3 apps"
// and "apps -n 3" mean the same and "memory" alone is never taken as a command.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

// The accepted values of "--sort", in the order the help text lists them.
inline constexpr std::array<std::string_view, 5> kSortKeys = {"cpu", "memory", "energy", "disk",
                                                              "network"};

inline constexpr std::int64_t kDefaultAppCount = 15;

struct Arguments {
    std::string command = "summary";       // the command word
    bool json = false;                     // "--json" anywhere
    bool help = false;                     // "help" as the command word, or "-h"/"--help" anywhere
    std::int64_t count = kDefaultAppCount; // "-n": never negative
    std::string sortKey = "cpu";           // "--sort": as given; unknown keys order by CPU
};

// The argument right after the first one equal to `option`, whatever it looks like; absent
// when the option is missing or last.
std::optional<std::string> optionValue(const std::vector<std::string>& args,
                                       std::string_view option);

// The arguments without the program path.
Arguments scanArguments(const std::vector<std::string>& args);

} // namespace vellicor
