/*
 * Gives the resource pages common fonts, thresholds and colour lookups, and helpers that skip work
 * when nothing changes. showIf() compares with the widget's own hidden flag, and the recolor()
 * overloads with a colour noted on the widget itself, so neither needs state in the page.
 */
#include "ui/pages/resources/ResourceStyle.h"

#include "model/Formatters.h"
#include "ui/kit/BigStat.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/UsageBar.h"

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
    // isHidden() is the widget's own flag, unlike isVisible(), which is also false while a parent
    // is off screen; a page not yet shown is therefore judged rightly.
    if (widget->isHidden() != shown) return;
    widget->setVisible(shown);
    relayoutUpwards(widget->parentWidget());
}

namespace {

// Whether `color` differs from the one last given to `widget` through these helpers; notes it.
bool changes(QWidget* widget, const QColor& color) {
    // The last colour is kept as a dynamic property of the widget, so it goes away with it. Before
    // the first call the property is invalid, so the first colour always gets through, even an
    // invalid QColor.
    static const char* const key = "vellicorColor";
    const QVariant last = widget->property(key);
    if (last.isValid() && last.value<QColor>() == color) return false;
    widget->setProperty(key, color);
    return true;
}

} // namespace

void recolor(BigStat* stat, const QColor& color) {
    if (changes(stat, color)) stat->figure()->setColor(color);
}

void recolor(UsageBar* bar, const QColor& color) {
    if (changes(bar, color)) bar->setColor(color);
}

void recolor(KitLabel* label, std::optional<QColor> color) {
    // No colour is noted as an invalid QColor, which keeps it distinct from any real one, while
    // the label itself is given the empty optional.
    if (changes(label, color.value_or(QColor()))) label->setColor(color);
}

} // namespace vellicor
