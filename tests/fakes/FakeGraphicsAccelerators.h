#pragma once

#include "platform/GraphicsAccelerators.h"

namespace vellicor {

class FakeGraphicsAccelerators : public GraphicsAccelerators {
public:
    std::optional<std::vector<nlohmann::json>> devices = std::vector<nlohmann::json>{};

    std::optional<std::vector<nlohmann::json>> accelerators() override { return devices; }
};

} // namespace vellicor
