/*
 * Routes an address by exact match: two known links go to the settings tools, and the rest must
 * parse as a URL first.
 */
#include "fix/diagnosis/LinkOpener.h"

#include "fix/diagnosis/Diagnose.h"
#include "platform/SettingsTools.h"

#include <QDesktopServices>

namespace vellicor {

LinkOpener::LinkOpener(SettingsTools& tools, OpenURL openURL)
    : tools_(tools), openURL_(std::move(openURL)) {
    if (!openURL_) openURL_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void LinkOpener::open(std::string_view address) {
    if (address == storageSettingsLink) {
        tools_.open(SettingsPane::storage);
        return;
    }
    if (address == batterySettingsLink) {
        tools_.open(SettingsPane::battery);
        return;
    }
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
    // Strict parsing rejects malformed text, and the scheme test drops relative addresses:
    // "page.html" is a valid URL without a scheme.
    if (url.isValid() && !url.scheme().isEmpty()) openURL_(url);
}

} // namespace vellicor
