#pragma once

// An ejector that ejects nothing: it records each mount path it was asked to eject and answers
// `succeed` at once.

#include "platform/VolumeEjector.h"

#include <vector>

namespace vellicor {

class FakeVolumeEjector final : public VolumeEjector {
public:
    std::vector<std::string> asked;
    bool succeed = true;

    void eject(const std::string& mountPath, std::function<void(bool)> done) override {
        asked.push_back(mountPath);
        if (done) done(succeed);
    }
};

} // namespace vellicor
