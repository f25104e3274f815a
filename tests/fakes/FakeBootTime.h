/*
 * Returns the boot time a test has set, or nullopt until then.
 */
#pragma once

#include "platform/BootTime.h"

namespace vellicor {

class FakeBootTime : public BootTimeSource {
public:
    std::optional<std::int64_t> seconds;
    std::optional<std::int64_t> bootTime() override { return seconds; }
};

} // namespace vellicor
