/*
 * Finds keys by their place in the transport's key table, reads their values by that index and
 * decodes the raw bytes into doubles. A read goes from readKey through keyInfo and indexOf to
 * keyAtIndex, which fills the index and info caches on the way. Later reads of a key take both
 * from the caches and ask the transport only for the value.
 */
#include "sampling/collectors/SMC.h"

#include "platform/AppleSMCTransport.h"

#include <cstring>

namespace vellicor {

std::unique_ptr<SMC> SMC::open(std::unique_ptr<SMCTransport> transport) {
    // A null transport stops here, so the other methods use it unchecked.
    if (!transport) return nullptr;
    return std::unique_ptr<SMC>(new SMC(std::move(transport)));
}

std::unique_ptr<SMC> SMC::open() {
    return open(AppleSMCTransport::open("/"));
}

std::optional<std::uint32_t> SMC::keyAtIndex(std::uint32_t index) {
    auto entry = transport_->keyAtIndex(index);
    if (!entry) return std::nullopt;
    const std::uint32_t key = keyCode(entry->name);
    indexCache_[key] = index;
    // The driver names the type and size with the key: no second request for them.
    infoCache_[key] = KeyInfo{entry->dataSize, keyCode(entry->type), 0};
    return key;
}

std::optional<std::uint32_t> SMC::indexOf(std::uint32_t key) {
    if (auto it = indexCache_.find(key); it != indexCache_.end()) return it->second;
    if (missing_.contains(key)) return std::nullopt;
    // Binary search over the half-open range low to high, which needs the table in ascending order
    // of key code. With 8 keys it probes index 4, then 2 or 6; each probe is cached, whether it
    // matches or not.
    std::int64_t low = 0, high = keyCount();
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        auto code = keyAtIndex(static_cast<std::uint32_t>(middle));
        if (!code) return std::nullopt; // a failed lookup decides nothing: asked again next time
        if (*code == key) return static_cast<std::uint32_t>(middle);
        if (*code < key)
            low = middle + 1;
        else
            high = middle;
    }
    missing_.insert(key);
    return std::nullopt;
}

std::optional<SMC::KeyInfo> SMC::keyInfo(std::uint32_t key) {
    if (auto it = infoCache_.find(key); it != infoCache_.end()) return it->second;
    // Called for its side effect: finding the key stores its type and size.
    if (!indexOf(key)) return std::nullopt;
    auto it = infoCache_.find(key); // filled by the lookup that found the key
    if (it == infoCache_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::pair<std::string, std::vector<std::uint8_t>>> SMC::readKey(std::uint32_t key) {
    auto info = keyInfo(key);
    if (!info) return std::nullopt;
    if (info->dataSize < 1 || info->dataSize > 32) return std::nullopt;
    auto index = indexOf(key);
    if (!index) return std::nullopt;
    auto value = transport_->valueAtIndex(*index);
    // The entry's name is compared again because the index may come from the cache.
    if (!value || keyCode(value->name) != key) return std::nullopt;
    auto bytes = std::move(value->bytes);
    // Only longer values are cut; a shorter one stays short, which is why decodeValue checks
    // lengths itself.
    if (bytes.size() > info->dataSize) bytes.resize(info->dataSize);
    return std::pair{fourCC(info->dataType), std::move(bytes)};
}

std::optional<double> SMC::decodeValue(std::string_view type, std::span<const std::uint8_t> b) {
    auto be16 = [&] { return std::uint16_t((b[0] << 8) | b[1]); };
    if (type == "flt ") {
        if (b.size() < 4) return std::nullopt;
        // The one little-endian type here: 00 00 80 3F becomes 0x3F800000, which is 1.0.
        std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                             std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    if (type == "sp78") {
        if (b.size() < 2) return std::nullopt;
        // Signed, with 8 fraction bits: 19 80 gives 25.5 and FF 80 gives -0.5.
        return double(std::int16_t(be16())) / 256.0;
    }
    if (type == "fpe2") {
        if (b.size() < 2) return std::nullopt;
        // Unsigned, with 2 fraction bits: 1F 40 is 8000, giving 2000.
        return double(be16()) * 0.25;
    }
    if (type == "ui8 ") {
        if (b.size() < 1) return std::nullopt;
        return double(b[0]);
    }
    if (type == "ui16") {
        if (b.size() < 2) return std::nullopt;
        return double(be16());
    }
    if (type == "ui32") {
        if (b.size() < 4) return std::nullopt;
        return double(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                      std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]));
    }
    return std::nullopt;
}

std::int64_t SMC::keyCount() {
    return transport_->keyCount().value_or(0);
}

// The first character lands in the highest byte, so codes sort as their text does; "ui8 " becomes
// 0x75693820.
std::uint32_t SMC::keyCode(std::string_view key) {
    std::uint32_t code = 0;
    for (unsigned char c : key)
        code = (code << 8) | c;
    return code;
}

std::string SMC::fourCC(std::uint32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = static_cast<unsigned char>(code >> shift);
        // Each byte is the code point of one character (ISO 8859-1), written as UTF-8.
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            // Two bytes carry the upper 2 and lower 6 bits: 0xA9 becomes C2 A9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace vellicor
