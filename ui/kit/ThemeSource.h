#pragma once

// The colour theme the kit draws with, as one observable value. The kit knows nothing of where
// the choice is stored: the app keeps the source in step with its settings, and tests and the
// gallery set it directly. Main thread only.

#include "model/AppTheme.h"

#include <QObject>

namespace vellicor {

class ThemeSource : public QObject {
    Q_OBJECT
public:
    explicit ThemeSource(AppTheme theme = AppTheme::system, QObject* parent = nullptr)
        : QObject(parent), theme_(theme) {}

    AppTheme theme() const { return theme_; }

    // Emits `themeChanged` only when the theme really changes.
    void setTheme(AppTheme theme) {
        if (theme == theme_) return;
        theme_ = theme;
        emit themeChanged();
    }

signals:
    void themeChanged();

private:
    AppTheme theme_;
};

} // namespace vellicor
