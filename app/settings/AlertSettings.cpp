/*
 * Builds the Alerts tab, with the threshold rows driven by one table of ranges and preference
 * accessors. An edit goes through the row's setter into the preferences, and their change signals
 * lead to showPrefs, which sets the switch and all the steppers again. The muted count works
 * differently: it is a number held here, read at construction and by reread and zeroed by
 * unmuteAll. No signal updates it, so reread has to be called when the engine's mutes may have
 * changed.
 */
#include "app/settings/AlertSettings.h"

#include "app/settings/SettingsForm.h"
#include "app/settings/ThresholdStepper.h"
#include "sampling/alerts/AlertEngine.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellicor {

namespace {

// One row of the form: its label, the stepper's range and title function, and the preference
// behind it as member pointers.
struct Threshold {
    const char* label;
    double minimum, maximum, step;
    ThresholdStepper::Title title;
    // These three must name the same preference. The accessors of different rows share the same
    // types, so the compiler would accept a mix that shows one value and writes another.
    double (Prefs::*get)() const;
    void (Prefs::*set)(double);
    void (Prefs::*changed)();
};

// Built at the first call and kept until the program ends, so references to its rows stay valid.
// The order decides both the rows on screen and the places in steppers_, whose size must match.
const std::array<Threshold, 5>& thresholds() {
    static const std::array<Threshold, 5> table{{
        {"CPU above", 50, 800, 10, &ThresholdStepper::percentOfCore, &Prefs::cpuAlertThreshold,
         &Prefs::setCpuAlertThreshold, &Prefs::cpuAlertThresholdChanged},
        {"for at least", 1, 30, 1, &ThresholdStepper::minutes, &Prefs::cpuAlertMinutes,
         &Prefs::setCpuAlertMinutes, &Prefs::cpuAlertMinutesChanged},
        {"Memory grows by", 0.5, 16, 0.5, &ThresholdStepper::gigabytesIn10Min,
         &Prefs::memoryGrowthGB, &Prefs::setMemoryGrowthGB, &Prefs::memoryGrowthGBChanged},
        {"Disk writes above", 10, 2000, 10, &ThresholdStepper::megabytesPerSecond,
         &Prefs::diskAlertMBps, &Prefs::setDiskAlertMBps, &Prefs::diskAlertMBpsChanged},
        {"Network above", 1, 500, 1, &ThresholdStepper::megabytesPerSecond,
         &Prefs::networkAlertMBps, &Prefs::setNetworkAlertMBps, &Prefs::networkAlertMBpsChanged},
    }};
    return table;
}

} // namespace

AlertSettings::AlertSettings(const SettingsEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), muted_(env.alerts.muted().size()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    FormSection* first = form->addSection(
        std::nullopt, QStringLiteral("Each notification has a Quit button. You get at most one "
                                     "alert per app and problem every 30 minutes."));
    enabled_ = new FormToggle(QStringLiteral("Notify me about apps using too much"));
    first->addRow(enabled_);
    // The clicked signal isn't sent by setChecked, so showPrefs can update the switch without
    // writing the preference back.
    connect(enabled_, &QCheckBox::clicked, this,
            [this](bool on) { env_.prefs.setAlertsEnabled(on); });

    when_ = form->addSection(QStringLiteral("When"));
    for (std::size_t i = 0; i < thresholds().size(); ++i) {
        const Threshold& t = thresholds()[i];
        auto* stepper = new ThresholdStepper(t.minimum, t.maximum, t.step, t.title);
        steppers_[i] = stepper;
        when_->addRow(QString::fromUtf8(t.label), stepper);
        // The setter pointer is copied into the lambda, which needs nothing else from the row.
        // Editing the first stepper to 120 calls setCpuAlertThreshold(120).
        connect(stepper, &ThresholdStepper::valueEdited, this,
                [this, set = t.set](double value) { (env_.prefs.*set)(value); });
        connect(&env_.prefs, t.changed, this, &AlertSettings::showPrefs);
    }

    mutedSection_ = form->addSection();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    mutedText_ = new KitLabel(QString(), kitFont(13), LabelStyle::primary, row);
    line->addWidget(mutedText_, 1);
    unmute_ = new QPushButton(QStringLiteral("Unmute All"), row);
    // In a dialog a push button is auto-default, so Return could otherwise press it.
    unmute_->setAutoDefault(false);
    line->addWidget(unmute_);
    mutedSection_->addRow(row);
    connect(unmute_, &QPushButton::clicked, this, &AlertSettings::unmuteAll);

    // Both need the finished form: showPrefs goes through every stepper, and showMuted uses the
    // section and its label.
    showPrefs();
    showMuted();
    connect(&env_.prefs, &Prefs::alertsEnabledChanged, this, &AlertSettings::showPrefs);
}

// Defined here because turning a FormSection into a QWidget needs its full type, which the header
// only declares by name.
QWidget* AlertSettings::thresholdsSection() const {
    return when_;
}

QWidget* AlertSettings::mutedSection() const {
    return mutedSection_;
}

QString AlertSettings::mutedText() const {
    return mutedText_->text();
}

// Reads everything again whichever preference changed. Disabling the section doesn't stop its
// steppers from taking values, so they stay current while alerts are off.
void AlertSettings::showPrefs() {
    enabled_->setChecked(env_.prefs.alertsEnabled());
    when_->setEnabled(env_.prefs.alertsEnabled());
    for (std::size_t i = 0; i < thresholds().size(); ++i)
        steppers_[i]->setValue((env_.prefs.*thresholds()[i].get)());
}

// A count of 1 reads "1 app" and 3 reads "3 apps". At 0 the section is hidden, so the text set
// then isn't seen.
void AlertSettings::showMuted() {
    mutedSection_->setVisible(muted_ >= 1);
    mutedText_->setText(QStringLiteral("Alerts are muted for %1 app%2.")
                            .arg(qulonglong(muted_))
                            .arg(muted_ == 1 ? QString() : QStringLiteral("s")));
}

// The count is set to zero directly instead of being read from the engine again.
void AlertSettings::unmuteAll() {
    env_.alerts.unmuteAll();
    muted_ = 0;
    showMuted();
}

void AlertSettings::reread() {
    muted_ = env_.alerts.muted().size();
    showMuted();
}

} // namespace vellicor
