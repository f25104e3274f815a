/*
 * Fills the settings from the store once, then keeps object and store in step through the setters.
 * Each setter works in the same order: assign the field, emit the change signal if the value
 * differed, write to the store, then run the effect if the setting has one. A directly connected
 * slot therefore sees the new value in the object while the store still holds the old one, whereas
 * an effect finds both up to date. Both ways of editing the metric list end in saveMenuMetrics.
 */
#include "sampling/settings/Prefs.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <string>

namespace vellicor {

namespace {

// Stores the value; true when it differs from the one held. Doubles compare with ==, so a
// value that is not a number always counts as a change; lists compare element by element.
template <class T> bool assign(T& field, T value) {
    // Compared before the move, since afterwards the old value of the field is gone.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

// Calling an empty std::function would throw, hence the test. Args is deduced from the effect and
// from the arguments, so both must agree exactly in type, as setDocked and its bool do.
template <class... Args> void run(const std::function<void(Args...)>& effect, Args... args) {
    if (effect) effect(args...);
}

// Builds owned strings, the form the store takes, in the order of the metrics and with any
// repeats.
std::vector<std::string> rawValues(const std::vector<MenuMetric>& metrics) {
    std::vector<std::string> raw;
    raw.reserve(metrics.size());
    for (MenuMetric m : metrics)
        raw.emplace_back(rawValue(m));
    return raw;
}

} // namespace

// The defaults have to be registered before the reads below, which rely on them for keys that were
// never saved. Each default has the type its read asks for: historyDays is a 64-bit integer for
// readInt, the thresholds are doubles for readDouble. A new setting needs an entry here, a read
// below and a setter that writes the same key.
Prefs::Prefs(SettingsStore& store, Effects effects) : d_(store), effects_(std::move(effects)) {
    d_.registerDefaults({
        {"interval", 2.0},
        {"menuMetrics", std::vector<std::string>{"cpu", "memory", "network"}},
        {"menuStyle", std::string("both")},
        {"menuShowIcons", true},
        {"theme", std::string("system")},
        {"showInDock", true},
        {"alertsEnabled", true},
        {"cpuAlertThreshold", 90.0},
        {"cpuAlertMinutes", 3.0},
        {"memoryGrowthGB", 2.0},
        {"diskAlertMBps", 80.0},
        {"networkAlertMBps", 20.0},
        {"historyDays", std::int64_t{30}},
        {"perAppNetwork", true},
        {"groupByApp", true},
        {"onboarded", false},
    });

    // The reads fill the fields directly instead of calling the setters, so creation emits no
    // signal, writes nothing back and runs no effect.
    interval_ = d_.readDouble("interval");
    // Words that name no metric are dropped; order and repeats are kept as stored.
    for (const auto& word : d_.readStringList("menuMetrics").value_or(std::vector<std::string>{}))
        if (auto metric = menuMetricFromRaw(word)) menuMetrics_.push_back(*metric);
    // A missing or unknown word ends as MenuStyle::both, because an empty optional equals neither
    // of the two words.
    const auto style = d_.readString("menuStyle");
    menuStyle_ = style == "value"   ? MenuStyle::value
                 : style == "graph" ? MenuStyle::graph
                                    : MenuStyle::both;
    menuShowIcons_ = d_.readBool("menuShowIcons");
    // A word that appThemeFromRaw does not recognise falls back to the system theme.
    theme_ = appThemeFromRaw(d_.readString("theme").value_or("")).value_or(AppTheme::system);
    showInDock_ = d_.readBool("showInDock");
    alertsEnabled_ = d_.readBool("alertsEnabled");
    cpuAlertThreshold_ = d_.readDouble("cpuAlertThreshold");
    cpuAlertMinutes_ = d_.readDouble("cpuAlertMinutes");
    memoryGrowthGB_ = d_.readDouble("memoryGrowthGB");
    diskAlertMBps_ = d_.readDouble("diskAlertMBps");
    networkAlertMBps_ = d_.readDouble("networkAlertMBps");
    historyDays_ = d_.readInt("historyDays");
    perAppNetwork_ = d_.readBool("perAppNetwork");
    groupByApp_ = d_.readBool("groupByApp");
    onboarded_ = d_.readBool("onboarded");
}

// The effect takes no argument, so whoever reschedules has to read interval() back; that works
// because it runs after the assignment. Going from 2 to 5 seconds emits the signal, writes 5 and
// then reschedules.
void Prefs::setInterval(double seconds) {
    if (assign(interval_, seconds)) emit intervalChanged();
    d_.writeDouble("interval", seconds);
    run(effects_.scheduleTimer);
}

// The list is moved into the field, so the saving step reads the field and not the emptied
// parameter.
void Prefs::setMenuMetrics(std::vector<MenuMetric> metrics) {
    if (assign(menuMetrics_, std::move(metrics))) emit menuMetricsChanged();
    saveMenuMetrics();
}

void Prefs::setMenuStyle(MenuStyle style) {
    if (assign(menuStyle_, style)) emit menuStyleChanged();
    d_.writeString("menuStyle", rawValue(style));
    run(effects_.refreshMenuBar);
}

// Shares its effect with the style: the tray items are redrawn, not rebuilt, since the list of
// metrics is unchanged.
void Prefs::setMenuShowIcons(bool on) {
    if (assign(menuShowIcons_, on)) emit menuShowIconsChanged();
    d_.writeBool("menuShowIcons", on);
    run(effects_.refreshMenuBar);
}

// No effect is attached, so themeChanged is the one notice of a new theme; assigning the current
// theme again just writes it.
void Prefs::setTheme(AppTheme theme) {
    if (assign(theme_, theme)) emit themeChanged();
    d_.writeString("theme", rawValue(theme));
}

// Unlike the other effects, this one is handed the new value, so it need not read the settings
// back.
void Prefs::setShowInDock(bool on) {
    if (assign(showInDock_, on)) emit showInDockChanged();
    d_.writeBool("showInDock", on);
    run(effects_.setDocked, on);
}

// From here to setOnboarded the settings have no effect: code that depends on them listens to the
// signal or reads the value when it needs it.
void Prefs::setAlertsEnabled(bool on) {
    if (assign(alertsEnabled_, on)) emit alertsEnabledChanged();
    d_.writeBool("alertsEnabled", on);
}

void Prefs::setCpuAlertThreshold(double percent) {
    if (assign(cpuAlertThreshold_, percent)) emit cpuAlertThresholdChanged();
    d_.writeDouble("cpuAlertThreshold", percent);
}

void Prefs::setCpuAlertMinutes(double minutes) {
    if (assign(cpuAlertMinutes_, minutes)) emit cpuAlertMinutesChanged();
    d_.writeDouble("cpuAlertMinutes", minutes);
}

void Prefs::setMemoryGrowthGB(double gib) {
    if (assign(memoryGrowthGB_, gib)) emit memoryGrowthGBChanged();
    d_.writeDouble("memoryGrowthGB", gib);
}

void Prefs::setDiskAlertMBps(double mibPerSecond) {
    if (assign(diskAlertMBps_, mibPerSecond)) emit diskAlertMBpsChanged();
    d_.writeDouble("diskAlertMBps", mibPerSecond);
}

void Prefs::setNetworkAlertMBps(double mibPerSecond) {
    if (assign(networkAlertMBps_, mibPerSecond)) emit networkAlertMBpsChanged();
    d_.writeDouble("networkAlertMBps", mibPerSecond);
}

void Prefs::setHistoryDays(std::int64_t days) {
    if (assign(historyDays_, days)) emit historyDaysChanged();
    d_.writeInt("historyDays", days);
}

void Prefs::setPerAppNetwork(bool on) {
    if (assign(perAppNetwork_, on)) emit perAppNetworkChanged();
    d_.writeBool("perAppNetwork", on);
}

void Prefs::setGroupByApp(bool on) {
    if (assign(groupByApp_, on)) emit groupByAppChanged();
    d_.writeBool("groupByApp", on);
}

void Prefs::setOnboarded(bool on) {
    if (assign(onboarded_, on)) emit onboardedChanged();
    d_.writeBool("onboarded", on);
}

bool Prefs::hasMenuMetric(MenuMetric metric) const {
    return std::find(menuMetrics_.begin(), menuMetrics_.end(), metric) != menuMetrics_.end();
}

// With cpu, memory and network listed, switching gpu on gives cpu, memory, network, gpu; switching
// memory off then gives cpu, network, gpu.
void Prefs::setMenuMetric(MenuMetric metric, bool on) {
    if (on) {
        // Leaving here skips the save as well, so switching on a listed metric does not rebuild
        // the tray items.
        if (hasMenuMetric(metric)) return;
        menuMetrics_.push_back(metric);
        emit menuMetricsChanged();
    } else if (std::erase(menuMetrics_, metric) > 0) {
        emit menuMetricsChanged();
    }
    saveMenuMetrics();
}

// Common last step of both metric setters. The field must be final by now: it is what gets
// written, and the rebuild takes no list of its own.
void Prefs::saveMenuMetrics() {
    d_.writeStringList("menuMetrics", rawValues(menuMetrics_));
    run(effects_.rebuildMenuBar);
}

} // namespace vellicor
