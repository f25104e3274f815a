/*
 * Lists network interfaces by name, with byte counters parsed from text under the root folder and
 * addresses asked of the running system, which the root folder does not affect. Both lists are
 * built through the same helper, which keeps names unique and in order of first appearance. A
 * failed read or call gives an empty list.
 */
#include "platform/NetworkInterfaces.h"

#include "model/Text.h"
#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

namespace vellicor {

namespace {

// Replaces the value where the name already stands, so a repeated name keeps its first position
// and takes the last value.
template <class V>
void setEntry(std::vector<std::pair<std::string, V>>& list, std::string name, V value) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.first == name; });
    if (it != list.end())
        it->second = std::move(value);
    else
        list.emplace_back(std::move(name), std::move(value));
}

} // namespace

std::vector<std::pair<std::string, InterfaceCounters>> parseNetDev(std::string_view text) {
    std::vector<std::pair<std::string, InterfaceCounters>> out;
    for (std::string_view line : splitLines(text)) {
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        auto name = trim(line.substr(0, colon));
        // The two header lines hold a "|" and no colon-ended name.
        if (name.empty() || name.find('|') != std::string_view::npos) continue;
        // Splitting after the colon also handles a count that follows it without a space. Eight
        // receive columns come first, so word 0 is bytes received and word 8 bytes transmitted.
        auto w = splitWords(line.substr(colon + 1));
        if (w.size() < 9) continue;
        auto in = parseUnsigned(w[0]);
        auto out8 = parseUnsigned(w[8]);
        if (!in || !out8) continue;
        if (name.starts_with("lo")) continue;
        setEntry(out, sanitizeUtf8(name), InterfaceCounters{*in, *out8});
    }
    return out;
}

LinuxNetworkInterfaces::LinuxNetworkInterfaces(std::filesystem::path root)
    : root_(std::move(root)) {}

std::vector<std::pair<std::string, InterfaceCounters>> LinuxNetworkInterfaces::interfaceCounters() {
    auto text = readFile(root_ / "proc/net/dev", 1 << 20);
    if (!text) return {};
    return parseNetDev(*text);
}

std::vector<std::pair<std::string, std::string>> LinuxNetworkInterfaces::interfaceAddresses() {
    std::vector<std::pair<std::string, std::string>> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0 || !list) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An entry can come without an address, so the pointer is checked before the family is
        // read. The IPv4 filter is also what makes the sockaddr_in size below correct.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
        char host[1025];
        std::memset(host, 0, sizeof host);
        // NI_NUMERICHOST asks for the numeric form, so no name lookup takes place.
        if (::getnameinfo(a->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        // Name and address are stored as strings of their own, since the list they come from is
        // freed below.
        setEntry(out, sanitizeUtf8(a->ifa_name), std::string(host));
    }
    ::freeifaddrs(list);
    return out;
}

} // namespace vellicor
