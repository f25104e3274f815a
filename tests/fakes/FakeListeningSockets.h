#pragma once

// Listening sockets held in memory, given as they are on every read.

#include "platform/ListeningSockets.h"

namespace vellicor {

class FakeListeningSockets final : public ListeningSockets {
public:
    std::vector<ListeningSocket> sockets;

    std::vector<ListeningSocket> listening() override { return sockets; }
};

} // namespace vellicor
