#pragma once

// Settings tools that note which were asked for; `installed` says whether any tool is there.

#include "platform/SettingsTools.h"

#include <vector>

namespace vellicor {

class FakeSettingsTools : public SettingsTools {
public:
    bool installed = true;
    std::vector<SettingsPane> opened;
    bool open(SettingsPane pane) override {
        opened.push_back(pane);
        return installed;
    }
};

} // namespace vellicor
