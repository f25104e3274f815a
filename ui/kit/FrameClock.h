#pragma once

// One clock for the short animations that follow each sample on the live pages (the rolling
// figures, the rail's badges, the heartbeat's ease). All of them step on the same tick, about
// 30 times a second, so the window draws the frame of every animation under way in one repaint
// instead of one for each animation's own timer; the clock's timer runs only while an
// animation does.

#include <QElapsedTimer>
#include <QObject>

namespace vellicor {

// An animation of `durationMs` from 0 to 1, eased out, stepped by the shared clock.
class FrameAnimation : public QObject {
    Q_OBJECT
public:
    FrameAnimation(int durationMs, QObject* parent);
    ~FrameAnimation() override;

    // Starts from 0 (again, when it runs); the first step comes with the clock's next tick.
    void start();
    // Stops where it is, without `finished`.
    void stop();
    bool running() const { return running_; }

    // Between two ticks of the shared clock.
    static constexpr int frameMs = 33;

signals:
    // The eased progress, at each tick; the last one is 1, just before `finished`.
    void valueChanged(qreal value);
    void finished();

private:
    friend class FrameClock;
    // Steps to the clock's time; whether it still runs.
    bool step();

    int duration_;
    bool running_ = false;
    QElapsedTimer started_;
};

} // namespace vellicor
