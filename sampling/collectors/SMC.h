#pragma once

// Client of the System Management Controller: the number of keys, the key at an index, a key's
// type and size (cached), a key's value bytes, and decoding of the value types the sensors
// use. The driver hands over keys by index only; a key asked for by name is found by a binary
// search over the index, the controller keeping its keys in ascending order of their codes.

#include "platform/SMCTransport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

class SMC {
public:
    struct KeyInfo {
        std::uint32_t dataSize = 0;
        std::uint32_t dataType = 0; // four characters, the first in the most significant byte
        std::uint8_t dataAttributes = 0;
        friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
    };

    // A connection over the transport; none when there is no transport.
    static std::unique_ptr<SMC> open(std::unique_ptr<SMCTransport> transport);
    // This machine's controller; none when it has none or this process may not read its keys.
    static std::unique_ptr<SMC> open();

    // The code of the key at an index; absent when the lookup fails.
    std::optional<std::uint32_t> keyAtIndex(std::uint32_t index);
    // A key's type and size, asked once per key and then kept.
    std::optional<KeyInfo> keyInfo(std::uint32_t key);
    // A key's type text and value bytes.
    std::optional<std::pair<std::string, std::vector<std::uint8_t>>> readKey(std::uint32_t key);
    // The number of keys, 0 when unreadable.
    std::int64_t keyCount();

    // "flt ", "sp78", "fpe2", "ui8 ", "ui16", "ui32"; absent for other types or too few bytes.
    static std::optional<double> decodeValue(std::string_view type,
                                             std::span<const std::uint8_t> bytes);
    // The 32-bit code of a key text, first byte most significant; and back.
    static std::uint32_t keyCode(std::string_view key);
    static std::string fourCC(std::uint32_t code);

private:
    explicit SMC(std::unique_ptr<SMCTransport> transport) : transport_(std::move(transport)) {}
    std::optional<std::uint32_t> indexOf(std::uint32_t key);

    std::unique_ptr<SMCTransport> transport_;
    std::map<std::uint32_t, KeyInfo> infoCache_;
    std::map<std::uint32_t, std::uint32_t> indexCache_; // where each key seen so far stands
    std::set<std::uint32_t> missing_; // keys a complete search did not find: the set is fixed
};

} // namespace vellicor
