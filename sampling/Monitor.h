#pragma once

// The app's live state and the driver of sampling: one shared instance, main thread only.
// This is the part the settings need today (the started flag and the timer entry point);
// the sample timer, the five-second step, the published snapshot and the actions on apps
// grow here beside them.

#include <QObject>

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

signals:
    void startedChanged();

private:
    Monitor() = default;

    bool started_ = false;
};

} // namespace vellicor
