#pragma once

// The Alerts tab: per-app alerts on or off, the five thresholds the alert engine measures every
// app against after each sample, and lifting every mute at once. The thresholds are greyed out
// while alerts are off and keep their values. Desktop notification servers ask no permission,
// so switching alerts on asks nothing.

#include "app/settings/SettingsEnvironment.h"

#include <QWidget>
#include <array>

class QPushButton;

namespace vellicor {

class FormSection;
class FormToggle;
class KitLabel;
class ThresholdStepper;

class AlertSettings : public QWidget {
    Q_OBJECT
public:
    explicit AlertSettings(const SettingsEnvironment& env, QWidget* parent = nullptr);

    // Lifts every mute and removes the row that counts them.
    void unmuteAll();
    // Counts the muted apps again: a notification may have muted one since.
    void reread();

    FormToggle* alertsToggle() const { return enabled_; }
    QWidget* thresholdsSection() const;
    // CPU above, for at least, memory grows by, disk writes above, network above.
    const std::array<ThresholdStepper*, 5>& steppers() const { return steppers_; }
    // The row of muted apps, shown while there are any.
    QWidget* mutedSection() const;
    QString mutedText() const;
    QPushButton* unmuteButton() const { return unmute_; }

private:
    void showPrefs();
    void showMuted();

    SettingsEnvironment env_;
    std::size_t muted_ = 0;
    FormToggle* enabled_;
    FormSection* when_;
    std::array<ThresholdStepper*, 5> steppers_{};
    FormSection* mutedSection_;
    KitLabel* mutedText_;
    QPushButton* unmute_;
};

} // namespace vellicor
