#pragma once

// The System Management Controller's keys as its driver hands them over: how many there are,
// and for the key at an index its name, its value's type and size, and its value's raw bytes.
// Decoding the bytes is the SMC client's part. On Linux the applesmc driver of Intel Macs is
// such a driver (see AppleSMCTransport).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellicor {

struct SMCKeyEntry {
    std::string name;           // four characters, such as "TC0P"
    std::string type;           // four characters, a trailing space kept: "sp78", "ui8 ", "flt "
    std::uint32_t dataSize = 0; // bytes of the value
    friend bool operator==(const SMCKeyEntry&, const SMCKeyEntry&) = default;
};

struct SMCKeyValue {
    std::string name; // the key the bytes were read from
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const SMCKeyValue&, const SMCKeyValue&) = default;
};

class SMCTransport {
public:
    virtual ~SMCTransport() = default;
    // The number of keys; absent when it cannot be read.
    virtual std::optional<std::uint32_t> keyCount() = 0;
    // The key at an index (0 to the count - 1), in the controller's order, which is ascending by
    // key code; absent when the lookup fails.
    virtual std::optional<SMCKeyEntry> keyAtIndex(std::uint32_t index) = 0;
    // The value of the key at an index, read now, with the name of the key it belongs to;
    // absent when it cannot be read.
    virtual std::optional<SMCKeyValue> valueAtIndex(std::uint32_t index) = 0;
};

} // namespace vellicor
