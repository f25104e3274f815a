#include "ui/pages/resources/ResourceStyle.h"

#include "model/Formatters.h"
#include "ui/kit/Fonts.h"

#include <QWidget>

namespace vellicor {

QFont captionFont() {
    return kitFont(10);
}

QFont bodyFont() {
    return kitFont(13);
}

std::string shareText(double fraction) {
    return formatFixed(fraction * 100, 0) + "%";
}

SystemColor loadColor(double share) {
    if (share > 0.85) return SystemColor::red;
    if (share > 0.6) return SystemColor::orange;
    return SystemColor::green;
}

QColor shownColor(const QWidget& widget, SystemColor color) {
    return systemColor(color, appearanceOf(widget.palette()));
}

void relayoutUpwards(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        w->updateGeometry();
}

void showIf(QWidget* widget, bool shown) {
    if (widget->isHidden() != shown) return;
    widget->setVisible(shown);
    relayoutUpwards(widget->parentWidget());
}

} // namespace vellicor
