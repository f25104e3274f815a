#pragma once

// The first-run sheet over the main window: a welcome, the metrics to show in the tray (each
// box takes effect at once), opening at login (ticked), and "Start Using Vellicor", which
// records that onboarding is done. Return finishes it like the button. Closing the sheet any
// other way leaves onboarding to do, so the sheet comes back at the next launch.

#include "app/PageEnvironment.h"
#include "sampling/settings/MenuMetric.h"

#include <QPushButton>
#include <QWidget>
#include <array>

namespace vellicor {

class FormToggle;
class LoginItem;
class SystemLog;

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 540;
    static constexpr int padding = 32;
    static constexpr int spacing = 18;

    OnboardingView(const PageEnvironment& env, LoginItem& loginItem, SystemLog& log,
                   QWidget* parent = nullptr);

    // Onboarding done: "onboarded" saved; the login item changed only when the choice differs
    // from what is registered; then the sheet closes.
    void finish();

    const std::array<FormToggle*, 8>& metricToggles() const { return metrics_; }
    FormToggle* openAtLoginToggle() const { return openAtLogin_; }
    QPushButton* startButton() const { return start_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMetrics();

    PageEnvironment env_;
    LoginItem& loginItem_;
    SystemLog& log_;
    std::array<FormToggle*, 8> metrics_{};
    FormToggle* openAtLogin_;
    QPushButton* start_;
    bool finished_ = false;
};

// The sheet's main button: filled with the accent (the palette's highlight), its title in the
// highlight's text colour.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vellicor
