/*
 * Offers the tray metrics and their look as controls that are views of Prefs. A user's action
 * calls a setter on Prefs, and the change signals of Prefs lead back to showPrefs(), which sets
 * the controls from the stored values. The loop ends there, because the controls are wired to
 * signals that only user actions raise. Prefs is held by reference and must outlive the tab.
 */
#include "app/settings/MenuBarSettings.h"

#include "app/settings/SettingsForm.h"
#include "sampling/settings/Prefs.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace vellicor {

// There is no default case, so compilers that check enum switches can point out a metric without a
// label. A value outside the enum gets an empty title and symbol.
MetricToggleLabel metricToggleLabel(MenuMetric metric) {
    switch (metric) {
    case MenuMetric::cpu:
        return {QStringLiteral("CPU"), QStringLiteral("cpu")};
    case MenuMetric::memory:
        return {QStringLiteral("Memory"), QStringLiteral("memorychip")};
    case MenuMetric::gpu:
        return {QStringLiteral("GPU"), QStringLiteral("square.stack.3d.up")};
    case MenuMetric::network:
        return {QStringLiteral("Network"), QStringLiteral("arrow.up.arrow.down")};
    case MenuMetric::disk:
        return {QStringLiteral("Disk"), QStringLiteral("internaldrive")};
    case MenuMetric::battery:
        return {QStringLiteral("Battery & Power"), QStringLiteral("bolt.fill")};
    case MenuMetric::temperature:
        return {QStringLiteral("Temperature"), QStringLiteral("thermometer.medium")};
    case MenuMetric::fans:
        return {QStringLiteral("Fans"), QStringLiteral("fanblades")};
    }
    return {};
}

MenuBarSettings::MenuBarSettings(Prefs& prefs, QWidget* parent) : QWidget(parent), prefs_(prefs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    FormSection* shown = form->addSection(
        QStringLiteral("Show in the panel"),
        QStringLiteral("The panel places the items in its tray. Items turn red when the "
                       "computer is under strain."));
    // Slot i of metrics_ belongs to allMenuMetrics[i], and showPrefs() relies on the same pairing.
    // The array has eight slots, so the list must not grow past that without it.
    for (std::size_t i = 0; i < allMenuMetrics.size(); ++i) {
        const MenuMetric metric = allMenuMetrics[i];
        const MetricToggleLabel label = metricToggleLabel(metric);
        metrics_[i] = new FormToggle(label.title, label.symbol);
        shown->addRow(metrics_[i]);
        // clicked, unlike toggled, is not raised by setChecked(), so showPrefs() cannot write a
        // setting back.
        connect(metrics_[i], &QCheckBox::clicked, this,
                [this, metric](bool on) { prefs_.setMenuMetric(metric, on); });
    }

    FormSection* look = form->addSection(QStringLiteral("Look"));
    style_ = new QComboBox(this);
    style_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each item carries its enum value as data, so the order of the entries is free to differ from
    // that of MenuStyle.
    style_->addItem(QStringLiteral("Number"), int(MenuStyle::value));
    style_->addItem(QStringLiteral("Graph"), int(MenuStyle::graph));
    style_->addItem(QStringLiteral("Number and graph"), int(MenuStyle::both));
    look->addRow(QStringLiteral("Show as"), style_);
    icons_ = new FormToggle(QStringLiteral("Show icons"));
    look->addRow(icons_);
    // activated is raised by a user's choice and not by setCurrentIndex(), which showPrefs()
    // calls.
    connect(style_, &QComboBox::activated, this,
            [this](int index) { prefs_.setMenuStyle(MenuStyle(style_->itemData(index).toInt())); });
    connect(icons_, &QCheckBox::clicked, this, [this](bool on) { prefs_.setMenuShowIcons(on); });

    showPrefs();
    for (auto signal :
         {&Prefs::menuMetricsChanged, &Prefs::menuStyleChanged, &Prefs::menuShowIconsChanged})
        connect(&prefs_, signal, this, &MenuBarSettings::showPrefs);
}

// Whichever setting changed, all controls are refreshed. A style without an entry makes findData()
// return -1, which leaves the picker with no selection.
void MenuBarSettings::showPrefs() {
    for (std::size_t i = 0; i < allMenuMetrics.size(); ++i)
        metrics_[i]->setChecked(prefs_.hasMenuMetric(allMenuMetrics[i]));
    style_->setCurrentIndex(style_->findData(int(prefs_.menuStyle())));
    icons_->setChecked(prefs_.menuShowIcons());
}

} // namespace vellicor
