#include "sampling/collectors/SMC.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vellicor {

std::unique_ptr<SMC> SMC::open(std::unique_ptr<SMCTransport> transport) {
    if (!transport) return nullptr;
    return std::unique_ptr<SMC>(new SMC(std::move(transport)));
}

std::unique_ptr<SMC> SMC::open() {
    return open(openSMCTransport("/"));
}

std::optional<SMC::KeyData> SMC::call(const KeyData& request) {
    auto response = transport_->call(request.encode());
    if (!response) return std::nullopt;
    KeyData out = KeyData::decode(*response);
    if (out.result != 0) return std::nullopt;
    return out;
}

std::optional<SMC::KeyData::KeyInfo> SMC::keyInfo(std::uint32_t key) {
    if (auto it = infoCache_.find(key); it != infoCache_.end()) return it->second;
    KeyData request;
    request.key = key;
    request.data8 = KeyData::keyInfoCommand;
    auto response = call(request);
    if (!response) return std::nullopt;
    KeyData::KeyInfo info = response->keyInfo;
    infoCache_[key] = info;
    return info;
}

std::optional<std::pair<std::string, std::vector<std::uint8_t>>> SMC::readKey(std::uint32_t key) {
    auto info = keyInfo(key);
    if (!info) return std::nullopt;
    if (info->dataSize < 1 || info->dataSize > 32) return std::nullopt;
    KeyData request;
    request.key = key;
    request.keyInfo.dataSize = info->dataSize;
    request.data8 = KeyData::readKeyCommand;
    auto response = call(request);
    if (!response) return std::nullopt;
    std::vector<std::uint8_t> bytes(response->bytes.begin(),
                                    response->bytes.begin() + info->dataSize);
    return std::pair{fourCC(info->dataType), std::move(bytes)};
}

std::optional<double> SMC::decodeValue(std::string_view type, std::span<const std::uint8_t> b) {
    auto be16 = [&] { return std::uint16_t((b[0] << 8) | b[1]); };
    if (type == "flt ") {
        if (b.size() < 4) return std::nullopt;
        std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                             std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    if (type == "sp78") {
        if (b.size() < 2) return std::nullopt;
        return double(std::int16_t(be16())) / 256.0;
    }
    if (type == "fpe2") {
        if (b.size() < 2) return std::nullopt;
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
    auto value = readKey(keyCode("#KEY"));
    if (!value) return 0;
    auto count = decodeValue(value->first, value->second);
    if (!count || !std::isfinite(*count)) return 0;
    double t = std::trunc(*count);
    if (t < double(std::numeric_limits<std::int64_t>::min()) ||
        t >= double(std::numeric_limits<std::int64_t>::max()))
        return 0;
    return static_cast<std::int64_t>(t);
}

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
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace vellicor
