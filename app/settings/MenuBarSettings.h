#pragma once

// The Menu Bar tab: which metrics have a tray item of their own, how the items draw their
// metric and whether they carry an icon. It keeps no state: every control reads and writes the
// settings, whose setters save at once and make the tray items follow, and every control
// follows changes made elsewhere (the first-run sheet's boxes) at once.

#include "sampling/settings/MenuMetric.h"

#include <QString>
#include <QWidget>
#include <array>

class QComboBox;

namespace vellicor {

class FormToggle;
class Prefs;

// The title and symbol by which a metric is offered for the tray: "CPU" and "cpu", "Battery &
// Power" and "bolt.fill" ...
struct MetricToggleLabel {
    QString title;
    QString symbol;
};
MetricToggleLabel metricToggleLabel(MenuMetric metric);

class MenuBarSettings : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarSettings(Prefs& prefs, QWidget* parent = nullptr);

    // The toggles of the eight metrics, in metric order.
    const std::array<FormToggle*, 8>& metricToggles() const { return metrics_; }
    QComboBox* stylePicker() const { return style_; }
    FormToggle* iconsToggle() const { return icons_; }

private:
    void showPrefs();

    Prefs& prefs_;
    std::array<FormToggle*, 8> metrics_{};
    QComboBox* style_;
    FormToggle* icons_;
};

} // namespace vellicor
