#pragma once

// The background of a window's page area in the colour of the theme the user chose; the
// system theme leaves it to the desktop's window colour. A change of theme recolours it at
// once. Content goes inside, in a layout of the caller's.

#include "model/AppTheme.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vellicor {

class ThemeSource;

QColor themedBackgroundColor(AppTheme theme, const QPalette& palette);
// The area behind the pages (the window's edges and the rail) in the same theme: its
// background a little towards the foreground, as the desktop's under-page colour is to its
// window colour, so a themed window is of one hue with the page standing out of it.
QColor themedUnderPageColor(AppTheme theme, const QPalette& palette);

class ThemedBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemedBackground(ThemeSource& theme, QWidget* parent = nullptr);

    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeSource& theme_;
};

} // namespace vellicor
