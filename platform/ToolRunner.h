#pragma once

// The two operations of the tool runner that readers need, as replaceable functions, so a
// reader that runs a tool can be tested on saved output.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct ToolRunner {
    // The absolute path of an executable tool found in the tool folders, or none.
    std::function<std::optional<std::string>(const std::string& tool)> which;
    // The tool's whole standard output, or none when it cannot run or outlives the time-out.
    std::function<std::optional<std::string>(
        const std::string& path, const std::vector<std::string>& arguments, double timeoutSeconds)>
        run;
};

} // namespace vellicor
