/*
 * Turns the record's fields into its 80 bytes and back, one byte at a time by shifting, so neither
 * the host's byte order nor the compiler's struct padding affects the result. The 32 value bytes
 * are copied as they stand. encode and decode repeat the same offsets, so a field moved in one
 * must move in the other.
 */
#include "platform/SMCKeyData.h"

#include <cstring>

namespace vellicor {

namespace {

// The lowest byte goes first: 0x0102 at offset 8 puts 02 at 8 and 01 at 9. T sets how many bytes
// are written, so changing a field's type changes its width here.
template <class T> void put(SMCKeyData::Bytes& b, std::size_t offset, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        b[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

template <class T> T get(const SMCKeyData::Bytes& b, std::size_t offset) {
    std::uint64_t v = 0;
    // Each byte is widened before the shift; promoted to a plain int, a high byte shifted by 24
    // could overflow.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint64_t(b[offset + i]) << (8 * i);
    return static_cast<T>(v);
}

} // namespace

SMCKeyData::Bytes SMCKeyData::encode() const {
    // Bytes 10, 11, 37 and 43 belong to no field; starting from zeros gives them a fixed value.
    Bytes b{};
    put(b, 0, key);
    put(b, 4, vers.major);
    put(b, 5, vers.minor);
    put(b, 6, vers.build);
    put(b, 7, vers.reserved);
    put(b, 8, vers.release);
    put(b, 12, limit.version);
    put(b, 14, limit.length);
    put(b, 16, limit.cpu);
    put(b, 20, limit.gpu);
    put(b, 24, limit.mem);
    put(b, 28, keyInfo.dataSize);
    put(b, 32, keyInfo.dataType);
    put(b, 36, keyInfo.dataAttributes);
    put(b, 38, padding);
    put(b, 40, result);
    put(b, 41, status);
    put(b, 42, data8);
    put(b, 44, data32);
    std::memcpy(b.data() + 48, bytes.data(), bytes.size());
    return b;
}

// The four gap bytes are skipped, so whatever they held is gone if the record is encoded again.
SMCKeyData SMCKeyData::decode(const Bytes& b) {
    SMCKeyData d;
    d.key = get<std::uint32_t>(b, 0);
    d.vers.major = get<std::uint8_t>(b, 4);
    d.vers.minor = get<std::uint8_t>(b, 5);
    d.vers.build = get<std::uint8_t>(b, 6);
    d.vers.reserved = get<std::uint8_t>(b, 7);
    d.vers.release = get<std::uint16_t>(b, 8);
    d.limit.version = get<std::uint16_t>(b, 12);
    d.limit.length = get<std::uint16_t>(b, 14);
    d.limit.cpu = get<std::uint32_t>(b, 16);
    d.limit.gpu = get<std::uint32_t>(b, 20);
    d.limit.mem = get<std::uint32_t>(b, 24);
    d.keyInfo.dataSize = get<std::uint32_t>(b, 28);
    d.keyInfo.dataType = get<std::uint32_t>(b, 32);
    d.keyInfo.dataAttributes = get<std::uint8_t>(b, 36);
    d.padding = get<std::uint16_t>(b, 38);
    d.result = get<std::uint8_t>(b, 40);
    d.status = get<std::uint8_t>(b, 41);
    d.data8 = get<std::uint8_t>(b, 42);
    d.data32 = get<std::uint32_t>(b, 44);
    std::memcpy(d.bytes.data(), b.data() + 48, d.bytes.size());
    return d;
}

} // namespace vellicor
