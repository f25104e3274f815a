/*
 * Builds the General tab and keeps its controls in step with the preferences, the update checker
 * and the login item. The constructor makes the controls, fills them, then connects two separate
 * paths: the user's actions write outwards, and change signals from elsewhere lead to showPrefs,
 * which reads all those settings again. The login item has no signal here, so its box is read at
 * construction and again by reread. The history size is read at construction and set to zero by an
 * erase.
 */
#include "app/settings/GeneralSettings.h"

#include "app/LaunchAtLogin.h"
#include "app/settings/SettingsForm.h"
#include "app/updates/UpdateChecker.h"
#include "model/Formatters.h"
#include "platform/LoginItem.h"
#include "sampling/history/AppHistoryStore.h"
#include "sampling/history/HistoryStore.h"
#include "sampling/settings/Prefs.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/Palette.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <utility>

namespace vellicor {

namespace {

// The seconds travel as each choice's data and are compared exactly with the stored interval, so a
// choice must be a value that survives being saved and read back unchanged.
constexpr std::array<std::pair<const char*, double>, 5> intervals{{
    {"1 second", 1},
    {"2 seconds", 2},
    {"3 seconds", 3},
    {"5 seconds", 5},
    {"10 seconds", 10},
}};

// The number of days is what is stored and passed to the histories; a year counts as 365.
constexpr std::array<std::pair<const char*, std::int64_t>, 4> retentions{{
    {"7 days", 7},
    {"30 days", 30},
    {"90 days", 90},
    {"1 year", 365},
}};

// A filled circle of 10 points in the theme's accent colour.
QIcon accentDot(AppTheme theme) {
    QIcon icon;
    // One drawing for ordinary screens and one for screens of double density: 10 and 20 pixels
    // across. With the ratio set on the pixmap, both are painted in the same 10-point coordinates.
    for (double ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(int(10 * ratio), int(10 * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, so without this the corners around the circle
        // could show anything.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toColor(accentColor(theme)));
        painter.drawEllipse(QRectF(0, 0, 10, 10));
        // The painter lets go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QComboBox* picker(QWidget* parent) {
    auto* box = new QComboBox(parent);
    // The choices are added after this returns, and this policy lets the box widen to fit them.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The choice holding `value`, or none (-1): a stored value that is no choice selects nothing.
template <class T> int indexOf(const QComboBox& box, T value) {
    // The stored interval 3 gives index 2, while 4 matches nothing and gives -1, which leaves the
    // box blank. The item's data is read as the type of the value passed, so callers pass the type
    // they stored.
    for (int i = 0; i < box.count(); ++i)
        if (box.itemData(i).value<T>() == value) return i;
    return -1;
}

} // namespace

GeneralSettings::GeneralSettings(const SettingsEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env), historySize_(env.history.diskUsage()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    FormSection* first = form->addSection();
    openAtLogin_ = new FormToggle(QStringLiteral("Open Vellicor at login"));
    // Set here and not in showPrefs because this state belongs to the login item, not to the
    // preferences.
    openAtLogin_->setChecked(env_.loginItem.isRegistered());
    first->addRow(openAtLogin_);
    dock_ = new FormToggle(QStringLiteral("Show Vellicor in the taskbar"));
    first->addRow(dock_);
    interval_ = picker(this);
    for (const auto& [text, seconds] : intervals)
        interval_->addItem(QString::fromUtf8(text), seconds);
    first->addRow(QStringLiteral("Refresh every"), interval_);
    perAppNetwork_ = new FormToggle(QStringLiteral("Measure network use per app"));
    first->addRow(perAppNetwork_);
    first->addRow(formCaption(
        QStringLiteral("Per-app network reads the kernel's socket table every 5 seconds.")));

    FormSection* look = form->addSection(QStringLiteral("Theme"));
    theme_ = picker(this);
    // The theme is stored as an int, which showPrefs looks up and the handler below turns back
    // into an AppTheme.
    for (AppTheme theme : allAppThemes)
        theme_->addItem(accentDot(theme), QString::fromStdString(displayName(theme)), int(theme));
    look->addRow(QStringLiteral("Theme"), theme_);

    FormSection* history = form->addSection(QStringLiteral("History"));
    historyDays_ = picker(this);
    for (const auto& [text, days] : retentions)
        historyDays_->addItem(QString::fromUtf8(text), qlonglong(days));
    history->addRow(QStringLiteral("Keep history for"), historyDays_);
    stored_ = new KitLabel(QString(), kitFont(13), LabelStyle::secondary);
    history->addRow(QStringLiteral("Stored on this computer"), stored_);
    erase_ = new QPushButton(QStringLiteral("Erase History…"));
    // In a dialog Return could otherwise press this button while the focus is in another control.
    erase_->setAutoDefault(false);
    history->addRow(erase_, Qt::AlignLeft);

    FormSection* updates = form->addSection(QStringLiteral("Updates"));
    automatic_ = new FormToggle(QStringLiteral("Check for updates automatically"));
    updates->addRow(automatic_);
    checkNow_ = new QPushButton(QStringLiteral("Check Now"));
    checkNow_->setAutoDefault(false);
    updates->addRow(checkNow_, Qt::AlignLeft);

    // Reads into controls made above, so a new control that showPrefs fills has to be created
    // before this call.
    showPrefs();
    showHistorySize();

    // The user's own changes. A control that follows a change made elsewhere emits none of
    // these, so it never sets anything off.
    connect(openAtLogin_, &QCheckBox::clicked, this,
            [this](bool on) { setLaunchAtLogin(on, env_.loginItem, env_.log); });
    connect(dock_, &QCheckBox::clicked, this, [this](bool on) { env_.prefs.setShowInDock(on); });
    // The activated signal reports a choice made by the user; setCurrentIndex doesn't send it. The
    // value comes from the item's data, so the wording of the choices can change freely.
    connect(interval_, &QComboBox::activated, this,
            [this](int index) { env_.prefs.setInterval(interval_->itemData(index).toDouble()); });
    connect(perAppNetwork_, &QCheckBox::clicked, this,
            [this](bool on) { env_.prefs.setPerAppNetwork(on); });
    connect(theme_, &QComboBox::activated, this,
            [this](int index) { env_.prefs.setTheme(AppTheme(theme_->itemData(index).toInt())); });
    // The new limit is saved and then applied at once, so going from 90 days to 7 prunes the
    // histories now. The signal also comes when the user picks the current choice again, which
    // repeats the pruning. A change made elsewhere just moves the picker.
    connect(historyDays_, &QComboBox::activated, this, [this](int index) {
        const std::int64_t days = historyDays_->itemData(index).toLongLong();
        env_.prefs.setHistoryDays(days);
        applyRetention(days);
    });
    connect(erase_, &QPushButton::clicked, this, &GeneralSettings::askToErase);
    connect(automatic_, &QCheckBox::clicked, this,
            [this](bool on) { env_.updates.setAutomaticChecks(on); });
    connect(checkNow_, &QPushButton::clicked, this, [this] { env_.updates.check(true); });

    // Changes made elsewhere.
    Prefs& prefs = env_.prefs;
    // The loop needs all the listed signals to have the same type, so one with different
    // parameters would need its own connection.
    for (auto signal :
         {&Prefs::showInDockChanged, &Prefs::intervalChanged, &Prefs::perAppNetworkChanged,
          &Prefs::themeChanged, &Prefs::historyDaysChanged})
        connect(&prefs, signal, this, &GeneralSettings::showPrefs);
    connect(&env_.updates, &UpdateChecker::automaticChecksChanged, this,
            &GeneralSettings::showPrefs);
}

// Any one change refreshes every control here. The setters used don't send clicked or activated,
// so nothing is written back.
void GeneralSettings::showPrefs() {
    const Prefs& prefs = env_.prefs;
    dock_->setChecked(prefs.showInDock());
    interval_->setCurrentIndex(indexOf(*interval_, prefs.interval()));
    perAppNetwork_->setChecked(prefs.perAppNetwork());
    theme_->setCurrentIndex(indexOf(*theme_, int(prefs.theme())));
    historyDays_->setCurrentIndex(indexOf(*historyDays_, qlonglong(prefs.historyDays())));
    automatic_->setChecked(env_.updates.automaticChecks());
}

void GeneralSettings::showHistorySize() {
    stored_->setText(QString::fromStdString(formatBytes(double(historySize_))));
}

QString GeneralSettings::storedHistoryText() const {
    return stored_->text();
}

// The registration can change outside this tab without any signal reaching it, so the box is right
// only as of the last call.
void GeneralSettings::reread() {
    openAtLogin_->setChecked(env_.loginItem.isRegistered());
}

// Both stores get the same number of days, so the machine's history and the per-app history keep
// to one limit.
void GeneralSettings::applyRetention(std::int64_t days) {
    env_.history.prune(days);
    env_.appHistory.maintain(days);
}

// Clears both stores, then shows zero without measuring the disk again. It asks nothing itself:
// the question belongs to askToErase.
void GeneralSettings::eraseHistory() {
    env_.history.clear();
    env_.appHistory.clearAll();
    historySize_ = 0;
    showHistorySize();
}

// Asks before erasing, without blocking: the box is opened and the answer arrives later in the
// handler. While confirmErase_ is set a box is already up, and another click does nothing.
void GeneralSettings::askToErase() {
    if (confirmErase_) return;
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Erase all saved history?"));
    QPushButton* erase = box->addButton(QStringLiteral("Erase"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Cancel answers both Return and Escape, so erasing takes a deliberate press of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, erase] {
        // Cleared whatever the answer, so that the question can be asked again. The box is deleted
        // after its close through the event loop, so it and its button can still be used here.
        confirmErase_ = nullptr;
        // Compared with the one button that erases, so Cancel or closing the box any other way
        // leaves the history alone.
        if (box->clickedButton() == erase) eraseHistory();
    });
    confirmErase_ = box;
    box->open();
}

} // namespace vellicor
