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
