#pragma once

// Small helpers over values the kernel hands out.

#include <cstddef>
#include <string>
#include <string_view>

namespace vellicor {

// The bytes before the first zero byte (all of them when there is none), as UTF-8 with each
// invalid sequence replaced by U+FFFD.
std::string stringFromCBuffer(std::string_view bytes);

} // namespace vellicor
