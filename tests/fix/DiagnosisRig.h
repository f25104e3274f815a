#pragma once

// What the diagnosis page is tested and drawn with: the pages' rig (a Monitor holding fixed
// figures, navigation, settings, theme) and the diagnosis's own services over fakes: a per-app
// history in a folder of its own, the power profile, the boot time, a language model (none, as
// on Linux, unless a test makes one available), and settings tools and a URL handler that
// note what they were asked to open.
//
// `pin` keeps the Monitor's figures fixed: the check asks for a fresh sample, which the rig's
// Monitor takes from an idle machine of fakes, and the pinned figures replace it as soon as it
// is published.

#include "fakes/FakeBootTime.h"
#include "fakes/FakeLanguageModel.h"
#include "fakes/FakePowerProfile.h"
#include "fakes/FakeSettingsTools.h"
#include "fix/diagnosis/DiagnosisServices.h"
#include "fix/diagnosis/LinkOpener.h"
#include "fix/diagnosis/OnDeviceAI.h"
#include "sampling/SerialQueue.h"
#include "sampling/history/AppHistoryStore.h"
#include "support/PageRig.h"

#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <vector>

namespace vellicor::test {

// A moment away from any day's edge, so the history's files and minutes stay simple.
inline Time diagnosisNow() {
    return timeFromSecondsSince1970(1'800'000'000);
}

inline Time secondsAfter(Time t, double seconds) {
    return t + std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
}

inline AppUsage usage(std::string id, std::string name, double cpu, std::uint64_t memory,
                      int pids = 1, std::int32_t firstPid = 2000) {
    AppUsage a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.cpu = cpu;
    a.memory = memory;
    for (int i = 0; i < pids; ++i)
        a.pids.push_back(firstPid + i);
    return a;
}

struct DiagnosisRig : PageRig {
    QTemporaryDir folder;
    SerialQueue writer{"test-history"};
    Time clock = diagnosisNow();
    AppHistoryStore history{
        [this] { return std::filesystem::path(folder.path().toStdString()) / "AppHistory"; },
        [this] { return clock; }, [] { return 2.0; }, writer};
    FakePowerProfile power;
    FakeBootTime boot;
    FakeLanguageModel model;
    OnDeviceAI ai{model, work};
    FakeSettingsTools tools;
    std::vector<QUrl> opened;
    LinkOpener links{tools, [this](const QUrl& url) {
                         opened.push_back(url);
                         return true;
                     }};
    DiagnosisServices services{.history = history,
                               .powerProfile = power,
                               .bootTime = boot,
                               .ai = ai,
                               .links = links,
                               .clock = [this] { return clock; }};
    Snapshot pinned;
    std::vector<MetricPoint> pinnedPoints;

    DiagnosisRig() {
        model.state = LanguageModel::Availability::systemUnsupported;
        QObject::connect(&monitor(), &Monitor::published, &monitor(), [this] {
            monitor().setSnapshot(pinned);
            monitor().setPoints(pinnedPoints);
        });
    }

    void pin(Snapshot snapshot, std::vector<MetricPoint> points = {}) {
        pinned = std::move(snapshot);
        pinnedPoints = std::move(points);
        monitor().setSnapshot(pinned);
        monitor().setPoints(pinnedPoints);
    }

    // Records `snapshot` into the per-app history every 2 seconds for `seconds`, ending now.
    void recordFor(const Snapshot& snapshot, double seconds) {
        for (double t = -seconds; t <= 0; t += 2) {
            Snapshot s = snapshot;
            s.date = secondsAfter(clock, t);
            history.record(s);
        }
    }
};

// A quiet machine: 16 GiB with a quarter in use, 412 GiB free of 500 on "/", a few apps.
inline Snapshot quietMachine() {
    constexpr std::uint64_t GiB = 1ull << 30;
    Snapshot s = figures(0.06, 0.03, 0.25);
    s.date = diagnosisNow();
    s.disk.volumes = {VolumeStats{.name = "root",
                                  .path = "/",
                                  .total = 500 * GiB,
                                  .available = 412 * GiB,
                                  .isInternal = true}};
    s.apps = {usage("/usr/share/applications/firefox-esr.desktop", "Firefox ESR", 4.2, 2 * GiB, 8),
              usage("/usr/share/applications/code.desktop", "Code", 2.5, 1536ull << 20, 14, 3000),
              usage("/usr/bin/gnome-shell", "gnome-shell", 1.1, 700ull << 20, 1, 4000)};
    return s;
}

} // namespace vellicor::test
