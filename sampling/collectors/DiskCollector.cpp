/*
 * Turns cumulative drive byte counters into read and write rates and attaches the mounted volumes.
 * Each sample sums the drives' counters, then divides the growth since the previous sample by the
 * seconds elapsed on the supplied clock, so the first sample computes no rates. Volumes pass
 * through a filter one by one, and the resulting list is reused while it is under 30 seconds old.
 */
#include "sampling/collectors/DiskCollector.h"

#include <chrono>
#include <cmath>

namespace vellicor {

namespace {

double seconds(Time::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

DiskCollector::DiskCollector() : DiskCollector(std::make_unique<LinuxBlockStorage>()) {}

DiskCollector::DiskCollector(std::unique_ptr<BlockStorage> storage, Clock clock)
    : storage_(std::move(storage)), clock_(std::move(clock)) {}

DiskStats DiskCollector::sample() {
    std::uint64_t R = 0, W = 0;
    if (auto drives = storage_->driveCounters()) {
        for (const auto& d : *drives) {
            R += d.bytesRead;
            W += d.bytesWritten;
        }
    }
    const Time t = clock_();

    DiskStats r;
    if (previous_) {
        double dt = seconds(t - previous_->time);
        // The floor keeps a zero or backward clock step from dividing by zero or turning rates
        // negative. Samples 0.02 s apart with 1,000,000 bytes between them give 10,000,000 bytes
        // per second, not 50,000,000.
        double interval = dt >= 0.1 ? dt : 0.1; // a NaN also lands on 0.1
        // The sum can shrink, for instance when a drive is unplugged; the unsigned subtraction
        // would then wrap to a huge rate.
        r.readRate = R >= previous_->read ? double(R - previous_->read) / interval : 0;
        r.writeRate = W >= previous_->write ? double(W - previous_->write) / interval : 0;
    }
    previous_ = Totals{R, W, t};

    if (volumeCache_ && seconds(t - volumeCache_->date) < 30) {
        r.volumes = volumeCache_->list;
    } else {
        r.volumes = mountedVolumes();
        volumeCache_ = VolumeCache{t, r.volumes};
    }
    return r;
}

std::vector<VolumeStats> DiskCollector::mountedVolumes() {
    std::vector<VolumeStats> list;
    auto volumes = storage_->mountedVolumes();
    if (!volumes) return list;
    for (const auto& v : *volumes)
        if (auto stats = readVolume(v)) list.push_back(std::move(*stats));
    return list;
}

std::optional<VolumeStats> DiskCollector::readVolume(const std::optional<VolumeResources>& values) {
    if (!values) return std::nullopt;
    const VolumeResources& v = *values;
    // Only an explicit "not browsable" drops the volume; an unknown value keeps it.
    if (v.isBrowsable && !*v.isBrowsable) return std::nullopt;
    if (!v.totalCapacity || *v.totalCapacity <= 0) return std::nullopt;

    VolumeStats s;
    // When present, this figure wins even at zero or below, which becomes 0 because a negative
    // value would wrap in the unsigned field.
    if (v.availableCapacityForImportantUsage) {
        s.available = *v.availableCapacityForImportantUsage > 0
                          ? std::uint64_t(*v.availableCapacityForImportantUsage)
                          : 0;
    } else if (v.availableCapacity && *v.availableCapacity > 0) {
        s.available = std::uint64_t(*v.availableCapacity);
    }
    s.name = v.name ? *v.name : v.lastPathComponent;
    s.path = v.path;
    s.isInternal = v.isInternal.value_or(false);
    // Removable media show up under these folders on Linux desktops, as under "/Volumes/"
    // elsewhere.
    s.isEjectable = v.isEjectable.value_or(false) || v.isRemovable.value_or(false) ||
                    v.path.starts_with("/Volumes/") || v.path.starts_with("/media/") ||
                    v.path.starts_with("/run/media/");
    s.total = std::uint64_t(*v.totalCapacity);
    return s;
}

} // namespace vellicor
