/*
 * Fills a page area with the theme's colour, or with the palette's window colour when the theme
 * has none. The colour is worked out at each paint, so a theme change needs only a repaint. The
 * theme source is held by reference and must outlive the widget.
 */
#include "ui/kit/ThemedBackground.h"

#include "ui/kit/Palette.h"
#include "ui/kit/ThemeSource.h"

#include <QPainter>

namespace vellicor {

QColor themedBackgroundColor(AppTheme theme, const QPalette& palette) {
    if (auto colour = backgroundColor(theme)) return toColor(*colour);
    return Palette::windowBackground(palette);
}

QColor themedUnderPageColor(AppTheme theme, const QPalette& palette) {
    if (!backgroundColor(theme)) return Palette::underPageBackground(palette);
    // The theme's colour goes into a copy as its Window role, so the under-page shade is derived
    // from it while the other roles stay the caller's.
    QPalette themed = palette;
    themed.setColor(QPalette::Window, themedBackgroundColor(theme, palette));
    return Palette::underPageBackground(themed);
}

ThemedBackground::ThemedBackground(ThemeSource& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
    // It fills all of itself: Qt need not draw what lies behind before each repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&theme_, &ThemeSource::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor ThemedBackground::backgroundColor() const {
    return themedBackgroundColor(theme_.theme(), palette());
}

void ThemedBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

} // namespace vellicor
