#include "platform/PowerSources.h"

#include "model/Text.h"
#include "platform/FileSystem.h"
#include "platform/TextFields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace vellicor {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The attributes of one power_supply folder.
struct Supply {
    fs::path folder;

    std::optional<std::string> text(const char* name) const {
        auto line = readFirstLine(folder / name);
        if (!line) return std::nullopt;
        auto t = trim(*line);
        if (t.empty()) return std::nullopt;
        return std::string(t);
    }
    std::optional<std::int64_t> number(const char* name) const {
        auto t = text(name);
        return t ? parseSigned(*t) : std::nullopt;
    }
    // The first of two attributes that is present (charge_* in µAh, else energy_* in µWh).
    std::optional<std::int64_t> either(const char* a, const char* b) const {
        auto v = number(a);
        return v ? v : number(b);
    }
    bool charging() const { return text("status") == "Charging"; }
    bool discharging() const { return text("status") == "Discharging"; }
    bool energyBased() const { return !number("charge_full") && number("energy_full"); }

    // A capacity in mAh: charge_* directly; energy_* (µWh) through the design voltage.
    std::optional<std::int64_t> milliampHours(const char* charge, const char* energy) const {
        if (auto c = number(charge)) return *c / 1000;
        auto e = number(energy);
        auto volts = number("voltage_min_design");
        if (!e || !volts || *volts <= 0) return std::nullopt;
        return static_cast<std::int64_t>(std::llround(double(*e) / double(*volts) * 1000.0));
    }

    // Signed current in mA, negative while discharging; from current_now, else from
    // power_now / voltage_now.
    std::optional<std::int64_t> milliamps() const {
        std::optional<double> ma;
        if (auto c = number("current_now")) {
            ma = std::fabs(double(*c)) / 1000.0;
        } else if (auto p = number("power_now"); p && number("voltage_now").value_or(0) > 0) {
            ma = std::fabs(double(*p)) / double(*number("voltage_now")) * 1000.0;
        }
        if (!ma) return std::nullopt;
        auto v = static_cast<std::int64_t>(std::llround(*ma));
        return discharging() ? -v : v;
    }

    // The flow that drains or fills the battery in the units of its *_now figures.
    std::optional<double> rate() const {
        auto r = energyBased() ? number("power_now") : number("current_now");
        if (!r || *r == 0) return std::nullopt;
        return std::fabs(double(*r));
    }

    std::optional<std::int64_t> minutesToEmpty() const {
        if (auto s = number("time_to_empty_now")) return *s / 60;
        auto now = either("charge_now", "energy_now");
        auto r = rate();
        if (!discharging() || !now || !r) return std::nullopt;
        return static_cast<std::int64_t>(double(*now) / *r * 60.0);
    }
    std::optional<std::int64_t> minutesToFull() const {
        if (auto s = number("time_to_full_now")) return *s / 60;
        auto now = either("charge_now", "energy_now");
        auto full = either("charge_full", "energy_full");
        auto r = rate();
        if (!charging() || !now || !full || !r || *full < *now) return std::nullopt;
        return static_cast<std::int64_t>(double(*full - *now) / *r * 60.0);
    }
};

// Everything a key may be computed from: the battery and the adapters.
struct Supplies {
    Supply battery;
    std::vector<Supply> adapters;
};

template <class T> std::optional<json> some(const std::optional<T>& v) {
    if (!v) return std::nullopt;
    return json(*v);
}

using Rule = std::function<std::optional<json>(const Supplies&)>;
struct Mapping {
    const char* key;
    Rule value;
};

// The one table from power_supply attributes onto the keys of the battery's properties.
const std::vector<Mapping>& batteryTable() {
    static const std::vector<Mapping> table = {
        {"BatteryInstalled",
         [](const Supplies& s) -> std::optional<json> {
             auto p = s.battery.number("present");
             if (!p) return std::nullopt;
             return json(*p != 0);
         }},
        {"IsCharging", [](const Supplies& s) { return some(std::optional(s.battery.charging())); }},
        {"FullyCharged",
         [](const Supplies& s) { return some(std::optional(s.battery.text("status") == "Full")); }},
        {"ExternalConnected",
         [](const Supplies& s) {
             bool online = std::any_of(s.adapters.begin(), s.adapters.end(),
                                       [](const Supply& a) { return a.number("online") == 1; });
             return some(std::optional(online));
         }},
        {"CycleCount", [](const Supplies& s) { return some(s.battery.number("cycle_count")); }},
        {"DesignCapacity",
         [](const Supplies& s) {
             return some(s.battery.milliampHours("charge_full_design", "energy_full_design"));
         }},
        {"AppleRawMaxCapacity",
         [](const Supplies& s) {
             return some(s.battery.milliampHours("charge_full", "energy_full"));
         }},
        {"Voltage",
         [](const Supplies& s) -> std::optional<json> { // µV -> mV
             auto v = s.battery.number("voltage_now");
             if (!v) return std::nullopt;
             return json(*v / 1000);
         }},
        {"InstantAmperage", [](const Supplies& s) { return some(s.battery.milliamps()); }},
        {"Temperature",
         [](const Supplies& s) -> std::optional<json> { // tenths -> hundredths of a degree
             auto t = s.battery.number("temp");
             if (!t) return std::nullopt;
             return json(*t * 10);
         }},
        {"AdapterDetails",
         [](const Supplies& s) -> std::optional<json> { // the online adapter's rating
             for (const auto& a : s.adapters) {
                 if (a.number("online") != 1) continue;
                 auto volts = a.number("voltage_max"), amps = a.number("current_max");
                 if (!volts || !amps || *volts <= 0 || *amps <= 0) return json::object();
                 auto watts = std::llround(double(*volts) * double(*amps) / 1e12);
                 return json{{"Watts", static_cast<std::int64_t>(watts)}};
             }
             return std::nullopt;
         }},
    };
    return table;
}

// The one table onto the keys of a battery's power-source description.
const std::vector<Mapping>& powerSourceTable() {
    static const std::vector<Mapping> table = {
        {"Type", [](const Supplies&) { return std::optional(json("InternalBattery")); }},
        {"Current Capacity",
         [](const Supplies& s) -> std::optional<json> {
             if (auto c = s.battery.number("capacity")) return json(*c);
             return some(s.battery.either("charge_now", "energy_now"));
         }},
        {"Max Capacity",
         [](const Supplies& s) -> std::optional<json> {
             if (s.battery.number("capacity")) return json(100);
             return some(s.battery.either("charge_full", "energy_full"));
         }},
        {"Time to Empty", [](const Supplies& s) { return some(s.battery.minutesToEmpty()); }},
        {"Time to Full Charge", [](const Supplies& s) { return some(s.battery.minutesToFull()); }},
        {"BatteryHealthCondition",
         [](const Supplies& s) -> std::optional<json> {
             auto h = s.battery.text("health");
             if (!h || *h == "Good" || *h == "Unknown") return std::nullopt;
             return json(sanitizeUtf8(*h));
         }},
    };
    return table;
}

json mapSupplies(const std::vector<Mapping>& table, const Supplies& supplies) {
    json properties = json::object();
    for (const auto& m : table)
        if (auto v = m.value(supplies)) properties[m.key] = std::move(*v);
    return properties;
}

} // namespace

LinuxPowerSources::LinuxPowerSources(fs::path root) : root_(std::move(root)) {}

std::vector<fs::path> LinuxPowerSources::batteries() {
    std::vector<fs::path> out;
    const auto folder = root_ / "sys/class/power_supply";
    auto names = listFolder(folder);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        Supply s{folder / name};
        // Scope "Device" marks the batteries of mice, keyboards and headsets.
        if (s.text("type") == "Battery" && s.text("scope") != "Device") out.push_back(s.folder);
    }
    return out;
}

std::vector<fs::path> LinuxPowerSources::adapters() {
    std::vector<fs::path> out;
    const auto folder = root_ / "sys/class/power_supply";
    auto names = listFolder(folder);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        Supply s{folder / name};
        auto type = s.text("type");
        if (type && (*type == "Mains" || type->starts_with("USB")) && s.text("scope") != "Device")
            out.push_back(s.folder);
    }
    return out;
}

bool LinuxPowerSources::hasSmartBattery() {
    return !batteries().empty();
}

std::optional<json> LinuxPowerSources::smartBatteryProperties() {
    auto list = batteries();
    std::error_code ec;
    if (list.empty() || !fs::exists(list.front() / "type", ec)) return std::nullopt;
    Supplies supplies{Supply{list.front()}, {}};
    for (auto& a : adapters())
        supplies.adapters.push_back(Supply{a});
    return mapSupplies(batteryTable(), supplies);
}

std::optional<std::vector<json>> LinuxPowerSources::powerSourceDescriptions() {
    std::vector<json> descriptions;
    for (auto& b : batteries())
        descriptions.push_back(mapSupplies(powerSourceTable(), {Supply{b}, {}}));
    return descriptions;
}

} // namespace vellicor
