#pragma once

// The 80-byte record exchanged with the System Management Controller, one request in and one
// response out per call, in little-endian byte order, and its codec.

#include <array>
#include <cstdint>

namespace vellicor {

struct SMCKeyData {
    static constexpr std::size_t size = 80;
    using Bytes = std::array<std::uint8_t, size>;

    // Commands carried in data8.
    static constexpr std::uint8_t readKeyCommand = 5;
    static constexpr std::uint8_t keyAtIndexCommand = 8;
    static constexpr std::uint8_t keyInfoCommand = 9;

    struct Version {
        std::uint8_t major = 0;
        std::uint8_t minor = 0;
        std::uint8_t build = 0;
        std::uint8_t reserved = 0;
        std::uint16_t release = 0;
        friend bool operator==(const Version&, const Version&) = default;
    };
    struct LimitData {
        std::uint16_t version = 0;
        std::uint16_t length = 0;
        std::uint32_t cpu = 0;
        std::uint32_t gpu = 0;
        std::uint32_t mem = 0;
        friend bool operator==(const LimitData&, const LimitData&) = default;
    };
    struct KeyInfo {
        std::uint32_t dataSize = 0;
        std::uint32_t dataType = 0; // four characters, the first in the most significant byte
        std::uint8_t dataAttributes = 0;
        friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
    };

    std::uint32_t key = 0;                // offset 0
    Version vers;                         // 4
    LimitData limit;                      // 12
    KeyInfo keyInfo;                      // 28
    std::uint16_t padding = 0;            // 38
    std::uint8_t result = 0;              // 40: 0 is success
    std::uint8_t status = 0;              // 41
    std::uint8_t data8 = 0;               // 42: the command
    std::uint32_t data32 = 0;             // 44: the index of a key-at-index request
    std::array<std::uint8_t, 32> bytes{}; // 48: a key's value

    Bytes encode() const;
    static SMCKeyData decode(const Bytes& bytes);

    friend bool operator==(const SMCKeyData&, const SMCKeyData&) = default;
};

} // namespace vellicor
