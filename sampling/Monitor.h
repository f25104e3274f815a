#pragma once

// The app's live state and the driver of sampling: one shared instance, main thread only.
// This is the part the settings need today (the started flag and the timer entry point);
// the sample timer, the five-second step, the published snapshot and the actions on apps
// grow here beside them.

#include "model/Snapshot.h"

#include <QObject>
#include <optional>
#include <string>

namespace vellicor {

class Monitor : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use and kept for the life of the program.
    static Monitor& shared();

    // Whether sampling has started; sampling starts once and never stops.
    bool started() const { return started_; }

    // (Re)creates the sample timer from the interval setting. Does nothing before sampling
    // has started, so setting the interval early only takes effect at the start.
    void scheduleTimer();

    // The latest sample; the empty snapshot until the first one is published.
    const Snapshot& snapshot() const { return snapshot_; }

    // The app with this id in the current snapshot, or none.
    std::optional<AppUsage> app(const std::string& id) const;

    // Quits the app. Linux keeps no registry of running applications to ask, so each of the
    // app's processes gets SIGTERM, or SIGKILL with force, in the order listed; a process gets
    // it only while it is still the one the current snapshot saw (same start time), and this
    // app's own process never does.
    void quit(const AppUsage& app, bool force);

signals:
    void startedChanged();

private:
    Monitor() = default;

    bool started_ = false;
    Snapshot snapshot_ = Snapshot::empty();
};

} // namespace vellicor
