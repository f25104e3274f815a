#pragma once

// A settings store in memory. `stored` holds what was written (or what a test put there to
// stand for an earlier launch); `writes` lists the keys in the order they were written.

#include "platform/SettingsStore.h"

#include <string>
#include <vector>

namespace vellicor {

class FakeSettingsStore : public SettingsStore {
public:
    SettingValues stored;
    std::vector<std::string> writes;

protected:
    std::optional<SettingValue> storedValue(std::string_view key) const override {
        auto it = stored.find(key);
        if (it == stored.end()) return std::nullopt;
        return it->second;
    }
    void storeValue(std::string_view key, SettingValue value) override {
        stored.insert_or_assign(std::string(key), std::move(value));
        writes.emplace_back(key);
    }
    void removeValue(std::string_view key) override {
        if (auto it = stored.find(key); it != stored.end()) stored.erase(it);
    }
};

} // namespace vellicor
