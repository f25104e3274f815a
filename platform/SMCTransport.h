#pragma once

// What carries SMC requests: one 80-byte request record in, one response record out. On Intel
// Macs the applesmc driver publishes the controller's own temperature keys and fans in sysfs;
// elsewhere the readings of /sys/class/hwmon are offered under the keys the sensor tables know
// (CPU package and cores, GPU edge and junction, NVMe, battery, fans). Both are served by a
// virtual key table that answers the key-at-index, key-info and read commands.

#include "platform/SMCKeyData.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

class SMCTransport {
public:
    virtual ~SMCTransport() = default;
    // Absent when the call itself fails; a refused request comes back with a non-zero result.
    virtual std::optional<SMCKeyData::Bytes> call(const SMCKeyData::Bytes& request) = 0;
};

// One key of a virtual key table: its four-character name, its type ("flt ", "ui8 ", "ui32",
// ...) and how to read its value bytes now (absent when unreadable).
struct SMCKey {
    std::string name;
    std::string type;
    std::function<std::optional<std::vector<std::uint8_t>>()> read;
};

class SMCKeyTable : public SMCTransport {
public:
    // "#KEY" (the number of keys) and, unless the list has it, "FNum" (the number of fans,
    // counted from the "F<n>Ac" keys) come first.
    explicit SMCKeyTable(std::vector<SMCKey> keys);
    std::optional<SMCKeyData::Bytes> call(const SMCKeyData::Bytes& request) override;
    const std::vector<SMCKey>& keys() const { return keys_; }

private:
    const SMCKey* find(std::uint32_t code) const;
    std::vector<SMCKey> keys_;
};

// Value encodings of the virtual keys.
std::vector<std::uint8_t> smcFloat(double value);         // "flt ", little-endian
std::vector<std::uint8_t> smcUInt8(std::uint8_t value);   // "ui8 "
std::vector<std::uint8_t> smcUInt32(std::uint32_t value); // "ui32", big-endian
std::uint32_t smcCode(std::string_view fourCharacters);

// The key tables of the two Linux sources; each key reads its sysfs file afresh.
std::vector<SMCKey> applesmcKeys(const std::filesystem::path& applesmcFolder);
std::vector<SMCKey> hwmonKeys(const std::filesystem::path& root);

// The applesmc table when the driver is loaded, else the hwmon table when /sys/class/hwmon
// exists, else none (no sensors on this machine).
std::unique_ptr<SMCTransport> openSMCTransport(const std::filesystem::path& root = "/");

} // namespace vellicor
