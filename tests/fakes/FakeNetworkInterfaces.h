/*
 * Interface counters and addresses held as two separate lists, each given back in the test's own
 * order; an interface may appear in just one.
 */
#pragma once

#include "platform/NetworkInterfaces.h"

namespace vellicor {

class FakeNetworkInterfaces : public NetworkInterfaces {
public:
    std::vector<std::pair<std::string, InterfaceCounters>> counters;
    std::vector<std::pair<std::string, std::string>> addresses;

    std::vector<std::pair<std::string, InterfaceCounters>> interfaceCounters() override {
        return counters;
    }
    std::vector<std::pair<std::string, std::string>> interfaceAddresses() override {
        return addresses;
    }
};

} // namespace vellicor
