#pragma once

// The General tab: opening at login, the taskbar entry, the sampling interval, per-app network
// measurement, the theme, how long history is kept, how much room it takes and erasing it, and
// update checks. Every control writes at once and shows changes made elsewhere at once; a
// control acts only when the user changes it, never when it follows a change.

#include "app/settings/SettingsEnvironment.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <cstdint>

class QComboBox;
class QPushButton;

namespace vellicor {

class FormToggle;
class KitLabel;

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    explicit GeneralSettings(const SettingsEnvironment& env, QWidget* parent = nullptr);

    // The reaction to a new retention: the minute history pruned now, the per-app history
    // pruned and compacted in the background. The figure of stored history stays.
    void applyRetention(std::int64_t days);
    // Removes both histories and shows 0 B.
    void eraseHistory();
    // Reads the login item again: it may have changed outside this window.
    void reread();

    FormToggle* openAtLoginToggle() const { return openAtLogin_; }
    FormToggle* dockToggle() const { return dock_; }
    QComboBox* intervalPicker() const { return interval_; }
    FormToggle* perAppNetworkToggle() const { return perAppNetwork_; }
    QComboBox* themePicker() const { return theme_; }
    QComboBox* historyPicker() const { return historyDays_; }
    QString storedHistoryText() const;
    QPushButton* eraseButton() const { return erase_; }
    // The confirmation while it is shown.
    QMessageBox* eraseConfirmation() const { return confirmErase_; }
    FormToggle* automaticChecksToggle() const { return automatic_; }
    QPushButton* checkNowButton() const { return checkNow_; }

private:
    void showPrefs();
    void showHistorySize();
    void askToErase();

    SettingsEnvironment env_;
    std::uint64_t historySize_ = 0;
    FormToggle* openAtLogin_;
    FormToggle* dock_;
    QComboBox* interval_;
    FormToggle* perAppNetwork_;
    QComboBox* theme_;
    QComboBox* historyDays_;
    KitLabel* stored_;
    QPushButton* erase_;
    QPointer<QMessageBox> confirmErase_;
    FormToggle* automatic_;
    QPushButton* checkNow_;
};

} // namespace vellicor
