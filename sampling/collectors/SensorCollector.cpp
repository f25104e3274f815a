/*
 * Finds the temperature sensors worth showing, then turns each later reading of them into a
 * SensorStats. The first sample() runs discover(), which fills temperatureKeys_ and fanCount_; the
 * read step then lists only what these name. Whether smc_ is set picks one of two parallel paths,
 * controller keys through value() or whole readings from sensors_, and both steps must pick the
 * same one. Both paths share the grouping, the labels and the plausible range, so the CPU and GPU
 * summaries at the end of sample() need not know where a reading came from.
 */
#include "sampling/collectors/SensorCollector.h"

#include "platform/LinuxSensorSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellicor {

namespace {

// The text's first four characters (not bytes: a key may hold a non-ASCII character).
std::string_view firstFourCharacters(std::string_view text) {
    size_t i = 0;
    for (int chars = 0; chars < 4 && i < text.size(); ++chars) {
        // Steps over one lead byte, then over its UTF-8 continuation bytes (10xxxxxx), so the cut
        // never splits a character: with one two-byte character among the four, the result is five
        // bytes long.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

// Both bounds are exclusive, so exactly 5 or 125 is rejected, and so is NaN, which fails every
// comparison.
bool plausible(double v) {
    return v > 5.0 && v < 125.0;
}

} // namespace

// The initializer of sensors_ reads smc_, so smc_ must stay declared before sensors_ in the class:
// members are initialized in declaration order.
SensorCollector::SensorCollector()
    : smc_(SMC::open()), sensors_(smc_ ? nullptr : std::make_unique<LinuxSensorSource>()),
      thermal_(std::make_unique<LinuxThermalState>()) {}

SensorCollector::SensorCollector(std::unique_ptr<SMC> smc, std::unique_ptr<SensorSource> sensors,
                                 std::unique_ptr<ThermalStateSource> thermal)
    : smc_(std::move(smc)), sensors_(std::move(sensors)), thermal_(std::move(thermal)) {}

// Needs smc_ to be set, as it is on the key path. Absent covers both a key that could not be read
// and a value whose type or length could not be decoded.
std::optional<double> SensorCollector::value(std::string_view key) {
    auto raw = smc_->readKey(SMC::keyCode(firstFourCharacters(key)));
    if (!raw) return std::nullopt;
    return SMC::decodeValue(raw->first, raw->second);
}

std::optional<std::string> SensorCollector::sensorGroup(std::string_view key) {
    struct Row {
        std::string_view prefix;
        std::string_view group;
    };
    static constexpr Row rows[] = {
        {"Tp", "CPU"},     {"Te", "CPU"},      {"Tf", "CPU"},      {"TC", "CPU"},
        {"Tg", "GPU"},     {"TG", "GPU"},      {"TB", "Battery"},  {"Tm", "Memory"},
        {"TM", "Memory"},  {"TH", "Storage"},  {"Th", "Storage"},  {"Ts", "Surface"},
        {"TS", "Surface"}, {"TW", "Wireless"}, {"Tw", "Wireless"}, {"TA", "Ambient"},
        {"Ta", "Ambient"}, {"TP", "Power"},    {"TV", "Power"},    {"TR", "Power"},
    };
    // Case matters: "TC0P" is a CPU key, while "Tc0P" matches no row. A key shorter than two
    // characters matches nothing either.
    for (const auto& row : rows)
        if (key.substr(0, 2) == row.prefix) return std::string(row.group);
    return std::nullopt;
}

std::string SensorCollector::sensorLabel(std::string_view key, std::string_view group) {
    // The size is checked first because size() - 2 would wrap around for a shorter key.
    auto lastTwo = [&] { return std::string(key.size() >= 2 ? key.substr(key.size() - 2) : key); };
    if (key == "TC0P") return "CPU proximity";
    if (key == "TC0D" || key == "TC0E" || key == "TC0F") return "CPU die";
    if (key == "TG0P") return "GPU proximity";
    if (key == "TG0D") return "GPU die";
    // Exact names are tried before prefixes, and the group name is the fallback: "Tp09" becomes
    // "Performance core 09", "TC1C" becomes "CPU TC1C".
    if (key.starts_with("Te")) return "Efficiency core " + lastTwo();
    if (key.starts_with("Tp") || key.starts_with("Tf")) return "Performance core " + lastTwo();
    return std::string(group) + " " + std::string(key);
}

std::string SensorCollector::thermalStateText(int state) {
    switch (state) {
    case 0:
        return "Nominal";
    case 1:
        return "Fair";
    case 2:
        return "Serious";
    case 3:
        return "Critical";
    default:
        return "Unknown";
    }
}

std::optional<SensorCollector::TemperatureKey>
SensorCollector::describe(const TemperatureReading& t) {
    // The first of a kind has the plain name, the others add their number ("GPU die 1").
    auto nth = [&](std::string name) {
        return t.number == 0 ? name : name + " " + std::to_string(t.number);
    };
    auto core = [&](std::string kind) {
        // Pads to two digits, 3 to "03" and 12 to "12", the same width as the key suffix
        // sensorLabel() appends.
        std::string n = std::to_string(t.number);
        return kind + (n.size() < 2 ? "0" + n : n);
    };
    switch (t.group) {
    case TemperatureGroup::smcKey: {
        // The driver labels these by the controller's own keys (four bytes, each a character
        // as the key walk reads them): the key rules apply.
        if (t.label.size() != 4) return std::nullopt;
        // Going through the code and back gives the key the same text form discoverKeys() works
        // with.
        const std::string key = SMC::fourCC(SMC::keyCode(t.label));
        auto group = sensorGroup(key);
        if (!group) return std::nullopt;
        return TemperatureKey{key, sensorLabel(key, *group), *group};
    }
    case TemperatureGroup::cpuPackage:
        return TemperatureKey{t.id, nth("CPU die"), "CPU"};
    case TemperatureGroup::cpuCore:
        return TemperatureKey{t.id, core("Performance core "), "CPU"};
    case TemperatureGroup::cpuEfficiencyCore:
        return TemperatureKey{t.id, core("Efficiency core "), "CPU"};
    case TemperatureGroup::cpuChiplet:
        return TemperatureKey{t.id, "CPU " + t.label, "CPU"};
    case TemperatureGroup::gpuEdge:
        return TemperatureKey{t.id, nth("GPU proximity"), "GPU"};
    case TemperatureGroup::gpuJunction:
        return TemperatureKey{t.id, nth("GPU die"), "GPU"};
    case TemperatureGroup::gpuMemory:
        return TemperatureKey{t.id, nth("GPU memory"), "GPU"};
    case TemperatureGroup::nvme:
        return TemperatureKey{t.id, nth("NVMe drive"), "Storage"};
    case TemperatureGroup::battery:
        return TemperatureKey{t.id, nth("Battery"), "Battery"};
    }
    return std::nullopt;
}

void SensorCollector::discover() {
    // Set before the search, so a machine where nothing is found is not searched again at each
    // sample.
    discovered_ = true;
    if (smc_)
        discoverKeys();
    else if (sensors_)
        discoverSensors();
}

void SensorCollector::discoverKeys() {
    fanCount_ = 0;
    if (auto fans = value("FNum"); fans && std::isfinite(*fans)) {
        double t = std::trunc(*fans);
        // The limit converts to 2^63 as a double, so the strict comparison keeps out every value
        // the cast could not hold.
        if (t >= 0 && t < double(std::numeric_limits<std::int64_t>::max()))
            fanCount_ = static_cast<std::int64_t>(t);
    }

    std::vector<TemperatureKey> keys;
    const std::int64_t n = smc_->keyCount();
    for (std::int64_t index = 0; index < n; ++index) {
        auto code = smc_->keyAtIndex(static_cast<std::uint32_t>(index));
        // One failed lookup skips that index only; the walk goes on.
        if (!code || *code == 0) continue;
        std::string key = SMC::fourCC(*code);
        if (!key.starts_with("T")) continue;
        auto group = sensorGroup(key);
        if (!group) continue;
        // The value is read last, only for keys that passed the name tests. A key implausible at
        // this moment is left out of later samples too.
        auto v = value(key);
        if (v && plausible(*v)) keys.push_back({key, sensorLabel(key, *group), *group});
    }
    temperatureKeys_ = std::move(keys);
}

void SensorCollector::discoverSensors() {
    const SensorReadings now = sensors_->read();
    for (const auto& t : now.temperatures) {
        auto key = describe(t);
        if (!key || !plausible(t.celsius)) continue;
        temperatureKeys_.push_back(std::move(*key));
        // Pushed together with the key, so index i means the same sensor in both lists;
        // readSensors() relies on it.
        sensorIds_.push_back(t.id);
    }
    fanCount_ = static_cast<std::int64_t>(now.fans.size());
}

void SensorCollector::readKeys(SensorStats& r) {
    for (const auto& k : temperatureKeys_) {
        auto v = value(k.key);
        // An implausible value is missing from this sample only; the key stays listed and is tried
        // again next time.
        if (v && plausible(*v)) r.readings.push_back({k.key, k.name, k.group, *v});
    }
    for (std::int64_t i = 0; i < fanCount_; ++i) {
        const std::string n = std::to_string(i);
        // The view points into a temporary string that lives until the end of the statement, so
        // value() has to be called within it.
        auto rpm = value(firstFourCharacters("F" + n + "Ac"));
        FanStats fan;
        fan.index = i;
        // An unreadable, negative or NaN speed becomes 0, and the fan is still listed.
        fan.rpm = rpm && *rpm >= 0 ? *rpm : 0;
        fan.minRPM = value(firstFourCharacters("F" + n + "Mn")).value_or(0);
        fan.maxRPM = value(firstFourCharacters("F" + n + "Mx")).value_or(0);
        r.fans.push_back(fan);
    }
}

void SensorCollector::readSensors(SensorStats& r) {
    const SensorReadings now = sensors_->read();
    // The source keeps its order, so each kept sensor is found after the one before.
    auto from = now.temperatures.begin();
    for (std::size_t i = 0; i < temperatureKeys_.size(); ++i) {
        auto isKept = [&](const TemperatureReading& t) { return t.id == sensorIds_[i]; };
        // If a, b and c were kept and b is now gone, both searches for b fail and `from` stays
        // put, so c is still found from there. The second search, over the whole list, covers a
        // changed order.
        auto it = std::find_if(from, now.temperatures.end(), isKept);
        if (it == now.temperatures.end())
            it = std::find_if(now.temperatures.begin(), now.temperatures.end(), isKept);
        if (it == now.temperatures.end()) continue; // unreadable this time
        // Moved on before the range check, so an implausible reading still advances the search.
        from = it + 1;
        if (!plausible(it->celsius)) continue;
        const auto& k = temperatureKeys_[i];
        r.readings.push_back({k.key, k.name, k.group, it->celsius});
    }
    for (std::int64_t i = 0; i < fanCount_; ++i) {
        FanStats fan;
        fan.index = i;
        // Fans are matched by position. One missing from this reading keeps its entry with default
        // values, so the list has fanCount_ entries.
        if (std::size_t(i) < now.fans.size()) {
            const FanReading& f = now.fans[std::size_t(i)];
            fan.rpm = f.rpm && *f.rpm >= 0 ? *f.rpm : 0;
            fan.minRPM = f.minRPM.value_or(0);
            fan.maxRPM = f.maxRPM.value_or(0);
        }
        r.fans.push_back(fan);
    }
}

SensorStats SensorCollector::sample() {
    if (!discovered_) discover();

    SensorStats r;
    // Without a thermal source the state counts as 0, "Nominal".
    r.thermalState = thermalStateText(thermal_ ? thermal_->thermalState() : 0);
    if (smc_)
        readKeys(r);
    else if (sensors_)
        readSensors(r);

    // CPU takes the hottest reading, GPU the mean: CPU readings of 60 and 72 give 72, GPU readings
    // of 50 and 60 give 55. With no reading in a group, its summary is left unset.
    double gpuSum = 0;
    int gpuCount = 0;
    for (const auto& reading : r.readings) {
        const double v = reading.value;
        if (reading.group == "CPU") r.cpuTemperature = std::max(r.cpuTemperature.value_or(v), v);
        if (reading.group == "GPU") {
            gpuSum += v;
            ++gpuCount;
        }
    }
    if (gpuCount > 0) r.gpuTemperature = gpuSum / gpuCount;
    return r;
}

} // namespace vellicor
