#pragma once

// The install steps recorded as text ("trash /home/u/Applications/Vellicor"), each failing
// with the error scripted for it. `onStart` plays what happens once the new copy is started
// (it takes the single-instance line over, or ends).

#include "platform/BundleInstaller.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace vellicor {

class FakeBundleInstaller final : public BundleInstaller {
public:
    std::set<std::string> existing;
    std::map<std::string, std::string> errors; // by step: "trash", "copy", "start"
    std::vector<std::string> steps;
    std::function<void()> onStart;
    bool ended = false;
    std::optional<std::string> mountPoint;

    bool exists(const std::filesystem::path& path) override { return existing.count(path); }
    void quitProgramsIn(const std::filesystem::path& folder, std::chrono::milliseconds) override {
        steps.push_back("quit " + folder.string());
    }
    std::optional<std::string> moveToTrash(const std::filesystem::path& path) override {
        return step("trash", path.string());
    }
    std::optional<std::string> copyFolder(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override {
        return step("copy", from.string() + " " + to.string());
    }
    std::optional<std::string> start(const std::filesystem::path& program) override {
        auto error = step("start", program.string());
        if (!error && onStart) onStart();
        return error;
    }
    bool startedProgramEnded() override { return ended; }
    std::optional<std::string> mountPointOf(const std::filesystem::path&) override {
        return mountPoint;
    }

private:
    std::optional<std::string> step(const std::string& name, const std::string& what) {
        steps.push_back(name + " " + what);
        if (auto e = errors.find(name); e != errors.end()) return e->second;
        return std::nullopt;
    }
};

} // namespace vellicor
