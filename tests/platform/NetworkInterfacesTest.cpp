/*
 * Compares interface counters read from a saved root with a fixed list, then looks for loopback
 * among the addresses of the machine running the test. Counters leave loopback out while addresses
 * keep it, so the two lists need not name the same interfaces.
 */
#include "platform/NetworkInterfaces.h"

#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {
const std::string fixtures = std::string(VELLICOR_FIXTURES) + "/readings/";
}

TEST(NetworkInterfaces, ReadsCountersWithoutLoopback) {
    LinuxNetworkInterfaces interfaces(fixtures + "machine");
    // Compared as a vector, so the order counts too. An interface without traffic is listed with
    // zeros, not dropped.
    const std::vector<std::pair<std::string, InterfaceCounters>> expected = {
        {"eth0", {41571545, 65987}},
        {"wlp2s0", {900, 0}}, // no space after the colon
        {"docker0", {0, 0}},
        {"tun0", {500, 500}},
    };
    EXPECT_EQ(interfaces.interfaceCounters(), expected);
    EXPECT_TRUE(LinuxNetworkInterfaces(fixtures + "no-such-root").interfaceCounters().empty());
}

TEST(NetworkInterfaces, ThisMachineHasAddressesForItsInterfaces) {
    // Loopback always has 127.0.0.1; it is listed among the addresses (only the counters leave
    // it out).
    LinuxNetworkInterfaces interfaces;
    bool loopback = false;
    for (const auto& [name, address] : interfaces.interfaceAddresses())
        loopback = loopback || (name == "lo" && address == "127.0.0.1");
    EXPECT_TRUE(loopback);
}
