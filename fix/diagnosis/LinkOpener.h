#pragma once

// Opens the addresses of the findings' link buttons. The two settings links start the
// desktop's disk-usage tool or its power settings, when one is installed; any other address
// that makes a URL with a scheme goes to the desktop's handler for it. Anything else does
// nothing, and so does a settings link without a tool: failures are not reported.

#include <QUrl>
#include <functional>
#include <string_view>

namespace vellicor {

class SettingsTools;

class LinkOpener {
public:
    using OpenURL = std::function<bool(const QUrl&)>;

    // `openURL` is the desktop's handler by default.
    explicit LinkOpener(SettingsTools& tools, OpenURL openURL = {});

    void open(std::string_view address);

private:
    SettingsTools& tools_;
    OpenURL openURL_;
};

} // namespace vellicor
