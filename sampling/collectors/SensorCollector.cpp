#include "sampling/collectors/SensorCollector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vellicor {

namespace {

// The text's first four characters (not bytes: a key may hold a non-ASCII character).
std::string_view firstFourCharacters(std::string_view text) {
    size_t i = 0;
    for (int chars = 0; chars < 4 && i < text.size(); ++chars) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

bool plausible(double v) {
    return v > 5.0 && v < 125.0;
}

} // namespace

SensorCollector::SensorCollector(std::unique_ptr<SMC> smc,
                                 std::unique_ptr<ThermalStateSource> thermal)
    : smc_(std::move(smc)), thermal_(std::move(thermal)) {}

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
    for (const auto& row : rows)
        if (key.substr(0, 2) == row.prefix) return std::string(row.group);
    return std::nullopt;
}

std::string SensorCollector::sensorLabel(std::string_view key, std::string_view group) {
    auto lastTwo = [&] { return std::string(key.size() >= 2 ? key.substr(key.size() - 2) : key); };
    if (key == "TC0P") return "CPU proximity";
    if (key == "TC0D" || key == "TC0E" || key == "TC0F") return "CPU die";
    if (key == "TG0P") return "GPU proximity";
    if (key == "TG0D") return "GPU die";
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

void SensorCollector::discover() {
    discovered_ = true;
    if (!smc_) return;

    fanCount_ = 0;
    if (auto fans = value("FNum"); fans && std::isfinite(*fans)) {
        double t = std::trunc(*fans);
        if (t >= 0 && t < double(std::numeric_limits<std::int64_t>::max()))
            fanCount_ = static_cast<std::int64_t>(t);
    }

    std::vector<TemperatureKey> keys;
    const std::int64_t n = smc_->keyCount();
    for (std::int64_t index = 0; index < n; ++index) {
        SMC::KeyData request;
        request.data8 = SMC::KeyData::keyAtIndexCommand;
        request.data32 = static_cast<std::uint32_t>(index);
        auto response = smc_->call(request);
        if (!response || response->key == 0) continue;
        std::string key = SMC::fourCC(response->key);
        if (!key.starts_with("T")) continue;
        auto group = sensorGroup(key);
        if (!group) continue;
        auto v = value(key);
        if (v && plausible(*v)) keys.push_back({key, sensorLabel(key, *group), *group});
    }
    temperatureKeys_ = std::move(keys);
}

SensorStats SensorCollector::sample() {
    if (!discovered_) discover();

    SensorStats r;
    r.thermalState = thermalStateText(thermal_ ? thermal_->thermalState() : 0);
    if (!smc_) return r;

    double gpuSum = 0;
    int gpuCount = 0;
    for (const auto& k : temperatureKeys_) {
        auto v = value(k.key);
        if (!v || !plausible(*v)) continue;
        r.readings.push_back({k.key, k.name, k.group, *v});
        if (k.group == "CPU") r.cpuTemperature = std::max(r.cpuTemperature.value_or(*v), *v);
        if (k.group == "GPU") {
            gpuSum += *v;
            ++gpuCount;
        }
    }
    if (gpuCount > 0) r.gpuTemperature = gpuSum / gpuCount;

    for (std::int64_t i = 0; i < fanCount_; ++i) {
        const std::string n = std::to_string(i);
        auto rpm = value(firstFourCharacters("F" + n + "Ac"));
        FanStats fan;
        fan.index = i;
        fan.rpm = rpm && *rpm >= 0 ? *rpm : 0;
        fan.minRPM = value(firstFourCharacters("F" + n + "Mn")).value_or(0);
        fan.maxRPM = value(firstFourCharacters("F" + n + "Mx")).value_or(0);
        r.fans.push_back(fan);
    }
    return r;
}

} // namespace vellicor
