#pragma once

// The controller's keys through the applesmc driver of Intel Macs, in its device folder
// (/sys/devices/platform/applesmc.768): "key_count" holds the number of keys; writing an index
// to "key_at_index" selects a key, whose "key_at_index_name", "key_at_index_type",
// "key_at_index_data_length" and "key_at_index_data" (the raw value bytes) then read. Only
// root may select a key; the driver's own decoded temperatures and fans are read by everyone
// through hwmon (LinuxSensorSource).

#include "platform/SMCTransport.h"

#include <filesystem>
#include <memory>

namespace vellicor {

class AppleSMCTransport : public SMCTransport {
public:
    explicit AppleSMCTransport(std::filesystem::path deviceFolder);

    // The driver's folder under `root` when the driver is loaded and this process may select
    // keys; else none.
    static std::unique_ptr<SMCTransport> open(const std::filesystem::path& root = "/");

    std::optional<std::uint32_t> keyCount() override;
    std::optional<SMCKeyEntry> keyAtIndex(std::uint32_t index) override;
    std::optional<SMCKeyValue> valueAtIndex(std::uint32_t index) override;

private:
    bool select(std::uint32_t index);
    bool stillSelected(std::uint32_t index);

    std::filesystem::path folder_;
};

} // namespace vellicor
