/*
 * Returns the test's current list of graphics devices, which starts out empty.
 */
#pragma once

#include "platform/GraphicsAccelerators.h"

namespace vellicor {

class FakeGraphicsAccelerators : public GraphicsAccelerators {
public:
    std::vector<GraphicsDevice> list;

    std::vector<GraphicsDevice> devices() override { return list; }
};

} // namespace vellicor
