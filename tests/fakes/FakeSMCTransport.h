#pragma once

#include "platform/SMCTransport.h"

#include <vector>

namespace vellicor {

// A key table that records every request and can refuse the next ones.
class FakeSMCTransport : public SMCTransport {
public:
    explicit FakeSMCTransport(std::vector<SMCKey> keys) : table(std::move(keys)) {}

    SMCKeyTable table;
    std::vector<SMCKeyData> requests;
    int failNext = 0; // the next calls fail outright

    std::optional<SMCKeyData::Bytes> call(const SMCKeyData::Bytes& request) override {
        requests.push_back(SMCKeyData::decode(request));
        if (failNext > 0) {
            --failNext;
            return std::nullopt;
        }
        return table.call(request);
    }
    int count(std::uint8_t command) const {
        int n = 0;
        for (const auto& r : requests)
            n += r.data8 == command;
        return n;
    }
};

// A key whose value is fixed bytes of a type.
inline SMCKey fixedKey(std::string name, std::string type, std::vector<std::uint8_t> bytes) {
    return {std::move(name), std::move(type),
            [bytes] { return std::optional<std::vector<std::uint8_t>>(bytes); }};
}

// A "flt " key whose value the test can change.
inline SMCKey floatKey(std::string name, const double* value) {
    return {std::move(name), "flt ", [value] { return std::optional(smcFloat(*value)); }};
}

} // namespace vellicor
