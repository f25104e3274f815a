#pragma once

// Client of the System Management Controller: key count, key at an index, a key's type and
// size (cached), a key's value bytes, and decoding of the value types the sensors use. Every
// call is one 80-byte request record in and one response out, through a transport.

#include "platform/SMCKeyData.h"
#include "platform/SMCTransport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellicor {

class SMC {
public:
    using KeyData = SMCKeyData;

    // A connection over the transport; none when there is no transport.
    static std::unique_ptr<SMC> open(std::unique_ptr<SMCTransport> transport);
    // This machine's controller, or its sensors offered under controller keys; none when the
    // machine has neither.
    static std::unique_ptr<SMC> open();

    // One request; absent when the call fails or the response's result is not 0.
    std::optional<KeyData> call(const KeyData& request);
    // A key's type and size, asked once per key and then kept.
    std::optional<KeyData::KeyInfo> keyInfo(std::uint32_t key);
    // A key's type text and value bytes.
    std::optional<std::pair<std::string, std::vector<std::uint8_t>>> readKey(std::uint32_t key);
    // The number of keys ("#KEY"), 0 when unreadable.
    std::int64_t keyCount();

    // "flt ", "sp78", "fpe2", "ui8 ", "ui16", "ui32"; absent for other types or too few bytes.
    static std::optional<double> decodeValue(std::string_view type,
                                             std::span<const std::uint8_t> bytes);
    // The 32-bit code of a key text, first byte most significant; and back.
    static std::uint32_t keyCode(std::string_view key);
    static std::string fourCC(std::uint32_t code);

private:
    explicit SMC(std::unique_ptr<SMCTransport> transport) : transport_(std::move(transport)) {}

    std::unique_ptr<SMCTransport> transport_;
    std::map<std::uint32_t, KeyData::KeyInfo> infoCache_;
};

} // namespace vellicor
