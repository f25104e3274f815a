#pragma once

// A trash that keeps nothing: it records what it was asked to move and answers from its sets.

#include "platform/Trash.h"

#include <set>
#include <vector>

namespace vellicor {

class FakeTrash final : public Trash {
public:
    std::set<std::filesystem::path> mountPoints;
    std::set<std::filesystem::path> refuse; // moves that fail
    std::vector<std::filesystem::path> moved;
    std::optional<std::string> emptyError; // what emptying answers
    int emptied = 0;

    bool isMountPoint(const std::filesystem::path& path) const override {
        return mountPoints.contains(path);
    }
    bool moveToTrash(const std::filesystem::path&, const std::filesystem::path& path) override {
        if (refuse.contains(path)) return false;
        moved.push_back(path);
        return true;
    }
    std::optional<std::string> empty() override {
        ++emptied;
        return emptyError;
    }
};

} // namespace vellicor
