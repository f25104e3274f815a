#pragma once

// The records of the per-app history files ("AppHistory/yyyy-MM-dd.jsonl"): one AppBucket per
// line, a minute (d = 60) or, once the day is three days old, an hour (d = 3600), holding the
// apps kept for that time. The one- and two-letter keys are the field names; `t` is written
// as seconds since 1970 (DateForm::secondsSince1970).

#include "model/Record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellicor {

// One app in one bucket. The members are named for what they hold; the field list keeps the
// files' short keys.
struct AppSample {
    SharedString id;              // the app's AppUsage id
    SharedString name;            // its name
    double cpu = 0;               // mean CPU, percent of one core, over the bucket's covered time
    std::uint64_t memory = 0;     // mean memory in bytes over the time the app was present
    std::uint64_t peakMemory = 0; // peak memory in bytes
    double energy = 0;            // energy, watt-seconds
    double diskRead = 0;          // bytes read from disk
    double diskWrite = 0;         // bytes written to disk
    double network = 0;           // bytes received plus sent

    static constexpr auto fields() {
        return std::make_tuple(field("id", &AppSample::id), field("n", &AppSample::name),
                               field("c", &AppSample::cpu), field("m", &AppSample::memory),
                               field("mx", &AppSample::peakMemory), field("e", &AppSample::energy),
                               field("r", &AppSample::diskRead), field("w", &AppSample::diskWrite),
                               field("x", &AppSample::network));
    }
    friend bool operator==(const AppSample& a, const AppSample& b) { return recordEquals(a, b); }
};

// One time bucket of a day file.
struct AppBucket {
    Time t{};                 // start of the local minute or hour
    double d = 60;            // length in seconds
    std::vector<AppSample> a; // the apps kept, highest CPU first

    static constexpr auto fields() {
        return std::make_tuple(field("t", &AppBucket::t), field("d", &AppBucket::d),
                               field("a", &AppBucket::a));
    }
    friend bool operator==(const AppBucket& a, const AppBucket& b) { return recordEquals(a, b); }
};

} // namespace vellicor
