/*
 * Condenses a Snapshot into one history point and averages lists of such points. Plain figures are
 * summed and divided by the number of points, while the optional ones go through meanOfPresent.
 * Nothing is kept between calls.
 */
#include "model/MetricPoint.h"

#include <algorithm>

namespace vellicor {

MetricPoint MetricPoint::from(const Snapshot& s) {
    MetricPoint p;
    p.date = s.date;
    p.cpu = std::min(s.cpu.user + s.cpu.system, 1.0);
    p.memoryUsed = s.memory.used();
    p.memory = s.memory.total == 0
                   ? 0.0
                   : static_cast<double>(p.memoryUsed) / static_cast<double>(s.memory.total);
    p.gpu = s.gpu ? s.gpu->utilization : 0.0;
    p.netIn = s.network.inRate;
    p.netOut = s.network.outRate;
    p.diskRead = s.disk.readRate;
    p.diskWrite = s.disk.writeRate;
    // Without a battery, power stays absent too, so aggregate leaves this point out of both means
    // instead of counting 0.
    if (s.battery) {
        p.power = s.battery->systemWatts;
        p.battery = s.battery->percent;
    }
    p.cpuTemp = s.sensors.cpuTemperature;
    return p;
}

namespace {

// The member pointer picks which optional figure to average: 40, absent and 50 give 45, not 30.
std::optional<double> meanOfPresent(const std::vector<MetricPoint>& points,
                                    std::optional<double> MetricPoint::*member) {
    double sum = 0;
    size_t count = 0;
    for (const auto& p : points) {
        if (const auto& v = p.*member) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / static_cast<double>(count);
}

} // namespace

MetricPoint MetricPoint::aggregate(Time date, const std::vector<MetricPoint>& points) {
    // An empty list divides by 1, so the sums stay 0 instead of becoming NaN.
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    MetricPoint r;
    r.date = date;
    std::uint64_t usedSum = 0;
    for (const auto& p : points) {
        r.cpu += p.cpu;
        r.memory += p.memory;
        r.gpu += p.gpu;
        r.netIn += p.netIn;
        r.netOut += p.netOut;
        r.diskRead += p.diskRead;
        r.diskWrite += p.diskWrite;
        usedSum += p.memoryUsed;
    }
    r.cpu /= n;
    r.memory /= n;
    r.gpu /= n;
    r.netIn /= n;
    r.netOut /= n;
    r.diskRead /= n;
    r.diskWrite /= n;
    // The cast drops the fraction: 3 bytes over 2 points give 1.
    r.memoryUsed = static_cast<std::uint64_t>(static_cast<double>(usedSum) / n);
    r.power = meanOfPresent(points, &MetricPoint::power);
    r.cpuTemp = meanOfPresent(points, &MetricPoint::cpuTemp);
    r.battery = meanOfPresent(points, &MetricPoint::battery);
    return r;
}

} // namespace vellicor
