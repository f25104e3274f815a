#pragma once

// The page shown for a sidebar item whose page lives in a library above this one, where no
// maker for it was given (page tests, the gallery): the frame of the detail pages with the
// item's header and nothing under it.

#include "ui/pages/DetailPage.h"

namespace vellicor {

class PlaceholderPage : public DetailPage {
    Q_OBJECT
public:
    explicit PlaceholderPage(AppState& app, QWidget* parent = nullptr);
};

} // namespace vellicor
