/*
 * Passes no content to the frame, so the header stands alone.
 */
#include "ui/pages/PlaceholderPage.h"

namespace vellicor {

PlaceholderPage::PlaceholderPage(AppState& app, QWidget* parent)
    : DetailPage(app, nullptr, parent) {
    setObjectName(QStringLiteral("placeholder"));
}

} // namespace vellicor
