/*
 * Checks the kind given to interface names, and the rates, totals, order and local address that
 * NetworkCollector works out from a fake's counters. The clock is a lambda over a local variable,
 * so the test decides the interval between samples. In the second test each sample is compared
 * with the counters of the one before, so its steps cannot be reordered.
 */
#include "sampling/collectors/NetworkCollector.h"

#include "fakes/FakeNetworkInterfaces.h"

#include <gtest/gtest.h>

using namespace vellicor;
using namespace std::chrono_literals;

TEST(NetworkCollector, KindOfEachInterfaceName) {
    // The full name en0 has to be told apart from the general prefix "en", under which en5 and
    // enp3s0 fall.
    const std::pair<const char*, const char*> cases[] = {
        {"en0", "Wi-Fi / Ethernet"},
        {"en5", "Ethernet / Thunderbolt"},
        {"enp3s0", "Ethernet / Thunderbolt"},
        {"utun3", "VPN / Tunnel"},
        {"ipsec0", "VPN / Tunnel"},
        {"bridge100", "Bridge"},
        {"awdl0", "AirDrop / Low-latency"},
        {"llw0", "AirDrop / Low-latency"},
        {"pdp_ip0", "Cellular"},
        {"wlp2s0", "Wi-Fi"},
        {"wlan0", "Wi-Fi"},
        {"eth0", "Ethernet"},
        {"wwan0", "Cellular"},
        {"gif0", "Other"},
        {"ap1", "Other"},
        {"docker0", "Other"},
    };
    for (auto [name, kind] : cases)
        EXPECT_EQ(NetworkCollector::kind(name), kind) << name;
}

TEST(NetworkCollector, RatesTotalsOrderAndLocalAddress) {
    auto fake = std::make_unique<FakeNetworkInterfaces>();
    auto* net = fake.get();
    Time t{};
    // The lambda holds t by reference, so adding to t makes time pass. t is declared first and so
    // outlives the collector.
    NetworkCollector collector(std::move(fake), [&] { return t; });

    net->counters = {
        {"utun3", {100, 100}}, {"idle0", {0, 0}}, {"eth0", {400, 100}}, {"wlan0", {700, 200}}};
    net->addresses = {{"utun3", "10.8.0.2"}, {"eth0", "192.168.1.5"}, {"wlan0", "192.168.1.9"}};
    NetworkStats first = collector.sample();
    ASSERT_EQ(first.interfaces.size(), 3u);       // both counters 0: not listed
    EXPECT_EQ(first.interfaces[0].name, "wlan0"); // 900 bytes before 500
    EXPECT_EQ(first.interfaces[1].name, "eth0");
    EXPECT_EQ(first.interfaces[0].inRate, 0);
    EXPECT_EQ(first.inRate, 0);
    EXPECT_EQ(first.localAddress, "192.168.1.5"); // first counted one in visiting order
    EXPECT_EQ(first.interfaces[2].address, "10.8.0.2");

    t += 2s;
    net->counters = {
        {"utun3", {300, 100}}, {"idle0", {0, 40}}, {"eth0", {300, 300}}, {"wlan0", {900, 400}}};
    NetworkStats second = collector.sample();
    auto find = [&](const char* name) {
        for (const auto& i : second.interfaces)
            if (i.name == name) return i;
        // An unlisted name gives default figures instead of a null pointer.
        return InterfaceStats{};
    };
    // (300 - 100) bytes over 2 s.
    EXPECT_DOUBLE_EQ(find("utun3").inRate, 100);
    EXPECT_DOUBLE_EQ(find("idle0").outRate, 20); // kept in the previous counters while silent
    EXPECT_EQ(find("eth0").inRate, 0);           // the counter fell
    EXPECT_DOUBLE_EQ(find("eth0").outRate, 100);
    // Totals count eth0 and wlan0 but not the tunnel nor idle0.
    EXPECT_DOUBLE_EQ(second.inRate, 0 + 100);
    EXPECT_DOUBLE_EQ(second.outRate, 100 + 100);

    t += 50ms; // rates over at least 0.1 s
    // 10 bytes in 50 ms would be 200 per second; divided by the least interval of 0.1 s they give
    // 100.
    net->counters = {{"wlan0", {910, 400}}};
    EXPECT_DOUBLE_EQ(collector.sample().inRate, 100);

    net->counters = {}; // unreadable: nothing listed, and the next sample has no rates either
    net->addresses = {};
    NetworkStats empty = collector.sample();
    EXPECT_TRUE(empty.interfaces.empty());
    EXPECT_FALSE(empty.localAddress);
    t += 1s;
    // Had the counters from before the empty sample been kept, 2000 - 910 bytes would show up as a
    // rate here.
    net->counters = {{"wlan0", {2000, 400}}};
    EXPECT_EQ(collector.sample().inRate, 0);
}
