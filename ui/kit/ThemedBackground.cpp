#include "ui/kit/ThemedBackground.h"

#include "sampling/Prefs.h"
#include "ui/kit/Palette.h"

#include <QPainter>

namespace vellicor {

QColor themedBackgroundColor(AppTheme theme, const QPalette& palette) {
    if (auto colour = backgroundColor(theme)) return toColor(*colour);
    return Palette::windowBackground(palette);
}

ThemedBackground::ThemedBackground(Prefs& prefs, QWidget* parent) : QWidget(parent), prefs_(prefs) {
    connect(&prefs_, &Prefs::themeChanged, this, qOverload<>(&QWidget::update));
}

QColor ThemedBackground::backgroundColor() const {
    return themedBackgroundColor(prefs_.theme(), palette());
}

void ThemedBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

} // namespace vellicor
