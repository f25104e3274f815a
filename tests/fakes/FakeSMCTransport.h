#pragma once

#include "platform/SMCTransport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vellicor {

// One key of a fake controller: its name, type, size and value bytes now (absent when
// unreadable).
struct FakeSMCKey {
    std::string name;
    std::string type;
    std::uint32_t size = 0;
    std::function<std::optional<std::vector<std::uint8_t>>()> value;
};

// A controller that keeps its keys sorted by code, as the real one does, records every lookup
// and can fail the next ones.
class FakeSMCTransport : public SMCTransport {
public:
    explicit FakeSMCTransport(std::vector<FakeSMCKey> list) : keys(std::move(list)) {
        std::sort(keys.begin(), keys.end(),
                  [](const FakeSMCKey& a, const FakeSMCKey& b) { return a.name < b.name; });
    }

    std::vector<FakeSMCKey> keys;
    std::vector<std::uint32_t> lookups; // indexes asked for a key
    std::vector<std::uint32_t> reads;   // indexes asked for a value
    int failNext = 0;                   // the next calls fail

    std::optional<std::uint32_t> keyCount() override {
        return static_cast<std::uint32_t>(keys.size());
    }
    std::optional<SMCKeyEntry> keyAtIndex(std::uint32_t index) override {
        lookups.push_back(index);
        if (failing() || index >= keys.size()) return std::nullopt;
        return SMCKeyEntry{keys[index].name, keys[index].type, keys[index].size};
    }
    std::optional<SMCKeyValue> valueAtIndex(std::uint32_t index) override {
        reads.push_back(index);
        if (failing() || index >= keys.size()) return std::nullopt;
        auto bytes = keys[index].value();
        if (!bytes) return std::nullopt;
        return SMCKeyValue{keys[index].name, std::move(*bytes)};
    }

private:
    bool failing() {
        if (failNext == 0) return false;
        --failNext;
        return true;
    }
};

// A key whose value is fixed bytes of a type; its size is theirs unless given.
inline FakeSMCKey fixedKey(std::string name, std::string type, std::vector<std::uint8_t> bytes,
                           std::optional<std::uint32_t> size = std::nullopt) {
    auto n = size.value_or(static_cast<std::uint32_t>(bytes.size()));
    return {std::move(name), std::move(type), n,
            [bytes] { return std::optional<std::vector<std::uint8_t>>(bytes); }};
}

// The bytes of a "flt " value: single precision, little-endian.
inline std::vector<std::uint8_t> fltBytes(double value) {
    float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
            std::uint8_t(bits >> 24)};
}

// A "flt " key whose value the test can change.
inline FakeSMCKey floatKey(std::string name, const double* value) {
    return {std::move(name), "flt ", 4, [value] { return std::optional(fltBytes(*value)); }};
}

} // namespace vellicor
