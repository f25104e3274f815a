/*
 * Builds a picture of the power supplies from the attribute files below sys/class/power_supply.
 * Each subfolder is first sorted by its type and scope, and then read whole as a battery or an
 * adapter through the small Attributes helper. Nothing is kept between reads, and an attribute
 * that yields no value stays absent instead of failing the reading.
 */
#include "platform/PowerSources.h"

#include "model/Text.h"
#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// The attributes of one power_supply folder, each one value on one line.
struct Attributes {
    fs::path folder;

    // A missing file and a blank line both give nullopt, so callers need not tell an empty text
    // from an absent one.
    std::optional<std::string> text(const char* name) const {
        auto line = readFirstLine(folder / name);
        if (!line) return std::nullopt;
        auto t = trim(*line);
        if (t.empty()) return std::nullopt;
        return sanitizeUtf8(t);
    }
    std::optional<std::int64_t> number(const char* name) const {
        auto line = readFirstLine(folder / name);
        return line ? parseSigned(trim(*line)) : std::nullopt;
    }
};

BatteryReading readBattery(const Attributes& a) {
    BatteryReading b;
    b.status = a.text("status").value_or("");
    // Without the attribute, present stays absent, which is different from a battery reported as
    // missing (0).
    if (auto p = a.number("present")) b.present = *p != 0;
    b.capacity = a.number("capacity");
    b.chargeNow = a.number("charge_now");
    b.chargeFull = a.number("charge_full");
    b.chargeFullDesign = a.number("charge_full_design");
    b.energyNow = a.number("energy_now");
    b.energyFull = a.number("energy_full");
    b.energyFullDesign = a.number("energy_full_design");
    b.voltageNow = a.number("voltage_now");
    b.voltageMinDesign = a.number("voltage_min_design");
    b.currentNow = a.number("current_now");
    b.powerNow = a.number("power_now");
    b.timeToEmpty = a.number("time_to_empty_now");
    b.timeToFull = a.number("time_to_full_now");
    b.cycleCount = a.number("cycle_count");
    b.temperature = a.number("temp");
    b.health = a.text("health");
    return b;
}

AdapterReading readAdapter(const Attributes& a) {
    AdapterReading r;
    // An absent attribute compares unequal to 1, so an adapter that does not say it is online
    // counts as offline.
    r.online = a.number("online") == 1;
    r.voltageMax = a.number("voltage_max");
    r.currentMax = a.number("current_max");
    return r;
}

} // namespace

LinuxPowerSources::LinuxPowerSources(fs::path root) : root_(std::move(root)) {}

PowerSupplies LinuxPowerSources::read() {
    PowerSupplies supplies;
    const auto folder = root_ / "sys/class/power_supply";
    auto names = listFolder(folder);
    // Sorting gives the supplies a stable order, so that two readings can be compared with ==. The
    // order is by character: BAT10 comes before BAT2.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        Attributes a{folder / name};
        auto type = a.text("type");
        // A supply without a scope is taken as the machine's own; one without a type cannot be
        // placed and is skipped.
        if (!type || a.text("scope") == "Device") continue;
        // The USB prefix also takes in types such as "USB_C" and "USB_PD". Types that match
        // neither test, such as "UPS", are left out.
        if (*type == "Battery")
            supplies.batteries.push_back(readBattery(a));
        else if (*type == "Mains" || type->starts_with("USB"))
            supplies.adapters.push_back(readAdapter(a));
    }
    return supplies;
}

} // namespace vellicor
