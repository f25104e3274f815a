/*
 * Returns the name given at construction, or assigned later, and an empty one by default.
 */
#pragma once

#include "platform/FullUserName.h"

namespace vellicor::test {

class FakeFullUserName final : public FullUserName {
public:
    std::string name;
    explicit FakeFullUserName(std::string n = {}) : name(std::move(n)) {}
    std::string fullName() override { return name; }
};

} // namespace vellicor::test
