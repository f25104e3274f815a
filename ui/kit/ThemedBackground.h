#pragma once

// The background of a window's page area in the colour of the theme the user chose; the
// system theme leaves it to the desktop's window colour. A change of theme recolours it at
// once. Content goes inside, in a layout of the caller's.

#include "sampling/AppTheme.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vellicor {

class Prefs;

QColor themedBackgroundColor(AppTheme theme, const QPalette& palette);

class ThemedBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemedBackground(Prefs& prefs, QWidget* parent = nullptr);

    QColor backgroundColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Prefs& prefs_;
};

} // namespace vellicor
