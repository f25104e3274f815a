/*
 * Kernel values looked up by exact name in a map; a name without an entry reads as absent.
 */
#pragma once

#include "platform/NamedKernelValues.h"

#include <map>

namespace vellicor {

class FakeNamedKernelValues : public NamedKernelValues {
public:
    // The transparent comparison lets `read` search by string_view without building a string.
    std::map<std::string, std::string, std::less<>> values; // name -> raw bytes

    std::optional<std::string> read(std::string_view name) override {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

} // namespace vellicor
