#include "sampling/probes/NetTop.h"

#include "platform/LinuxProcessTraffic.h"
#include "platform/TextFields.h"
#include "sampling/probes/ProbeContext.h"

#include <algorithm>

namespace vellicor {

NetTop::NetTop()
    : owned_(std::make_unique<LinuxProcessTraffic>()), traffic_(*owned_), clock_(now) {}

NetTop::NetTop(ProcessTraffic& traffic, std::function<Time()> clock)
    : traffic_(traffic), clock_(std::move(clock)) {}

NetTop::~NetTop() = default;

NetTop::Counters NetTop::parseCounters(std::string_view output) {
    Counters counters;
    auto lines = nonEmptyLines(output);
    // The first line is a header.
    for (size_t i = 1; i < lines.size(); ++i) {
        auto fields = splitOn(lines[i], ',');
        if (fields.size() < 3) continue;
        // "name.pid": the name may hold dots itself.
        size_t dot = fields[0].rfind('.');
        if (dot == std::string_view::npos) continue;
        auto pid = parseInt32(fields[0].substr(dot + 1));
        if (!pid) continue;
        auto in = parseUInt64(fields[1]);
        auto out = parseUInt64(fields[2]);
        if (!in || !out) continue;
        counters[*pid] = {*in, *out};
    }
    return counters;
}

NetTop::Rates NetTop::sample() {
    auto output = traffic_.report();
    if (!output) return {};
    Counters counters = parseCounters(*output);
    Time time = clock_();

    Rates rates;
    if (previousTime_) {
        double interval = std::max(std::chrono::duration<double>(time - *previousTime_).count(),
                                   shortestInterval);
        for (const auto& [pid, current] : counters) {
            auto before = previous_.find(pid);
            if (before == previous_.end()) continue;
            auto [inBefore, outBefore] = before->second;
            double inRate = current.first >= inBefore
                                ? static_cast<double>(current.first - inBefore) / interval
                                : 0;
            double outRate = current.second >= outBefore
                                 ? static_cast<double>(current.second - outBefore) / interval
                                 : 0;
            if (inRate > 0 || outRate > 0) rates[pid] = NetworkRate{inRate, outRate};
        }
    }
    previous_ = std::move(counters);
    previousTime_ = time;
    return rates;
}

} // namespace vellicor
