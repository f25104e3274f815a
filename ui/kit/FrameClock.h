#pragma once

// One clock for the short animations that follow each sample on the live pages (the rolling
// figures, the rail's badges, the heartbeat's ease). All of them step on the same tick, about
// 30 times a second for the first `fastMs` after the latest of them started and half as often
// for the slow end of their ease-outs, so the window draws the frame of every animation under
// way in one repaint instead of one for each animation's own timer; the clock's timer runs
// only while an animation does.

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
    // The least change of the eased progress worth a frame: a tick that moves it less since
    // the last `valueChanged` is passed over (the last step, to 1, never is). 0, the default,
    // makes a frame on every tick; a change too small to see at 30 frames a second (a line
    // moving a pixel or two) is drawn at a lower rate.
    void setLeastStep(qreal step) { leastStep_ = step; }

    // Between two ticks of the shared clock.
    static constexpr int frameMs = 33;
    // How long after an animation starts the clock ticks at the full rate.
    static constexpr int fastMs = 200;
    // How close to the end an animation ends.
    static constexpr qreal settle = 0.01;
    // The least move, in points, worth a frame of its own: about what a frame of a short
    // roll moves at the start; the slower rest of an ease-out is drawn at a lower rate.
    static constexpr double leastMove = 3;

signals:
    // The eased progress, at each tick that makes a frame; the last one is 1, just before
    // `finished`, as soon as the progress is within `settle` of it.
    void valueChanged(qreal value);
    void finished();

private:
    friend class FrameClock;
    // Steps to the clock's time; whether it still runs.
    bool step();

    int duration_;
    qreal leastStep_ = 0;
    qreal shown_ = 0; // the progress last handed out
    bool running_ = false;
    QElapsedTimer started_;
};

} // namespace vellicor
