#include "ui/kit/FrameClock.h"

#include "ui/kit/Shapes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace vellicor {

// One timer for every running animation of the application, so that they all step in the
// same frame. It belongs to the application object, which makes it on the first animation's
// start and deletes it with itself.
class FrameClock : public QObject {
public:
    // None once the application has gone.
    static FrameClock* ofApplication() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return nullptr;
        if (auto* clock = app->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly))
            return static_cast<FrameClock*>(clock);
        return new FrameClock(app);
    }

    void add(FrameAnimation* animation) {
        if (std::find(running_.begin(), running_.end(), animation) == running_.end())
            running_.push_back(animation);
        lastStart_.start();
        if (timer_.interval() != FrameAnimation::frameMs || !timer_.isActive())
            timer_.start(FrameAnimation::frameMs);
    }
    void remove(FrameAnimation* animation) {
        std::erase(running_, animation);
        if (running_.empty()) timer_.stop();
    }

private:
    static QString name() { return QStringLiteral("vellicorFrameClock"); }

    explicit FrameClock(QObject* parent) : QObject(parent) {
        setObjectName(name());
        timer_.setInterval(FrameAnimation::frameMs);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &FrameClock::tick);
    }

    void tick() {
        // An animation may start, stop or delete another from its own step.
        std::vector<QPointer<FrameAnimation>> now(running_.begin(), running_.end());
        for (const QPointer<FrameAnimation>& animation : now)
            if (animation && animation->running_ && !animation->step()) remove(animation);
        if (running_.empty()) {
            timer_.stop();
            return;
        }
        // The ease-outs move fast at first and slowly after: once the latest of them has run
        // for a while, the rest of every animation under way is drawn at half the rate.
        if (lastStart_.elapsed() >= FrameAnimation::fastMs &&
            timer_.interval() == FrameAnimation::frameMs)
            timer_.setInterval(2 * FrameAnimation::frameMs);
    }

    QTimer timer_;
    QElapsedTimer lastStart_;
    std::vector<FrameAnimation*> running_;
};

FrameAnimation::FrameAnimation(int durationMs, QObject* parent)
    : QObject(parent), duration_(std::max(durationMs, 1)) {}

FrameAnimation::~FrameAnimation() {
    if (!running_) return;
    if (FrameClock* clock = FrameClock::ofApplication()) clock->remove(this);
}

void FrameAnimation::start() {
    running_ = true;
    shown_ = 0;
    started_.start();
    if (FrameClock* clock = FrameClock::ofApplication()) clock->add(this);
}

void FrameAnimation::stop() {
    if (!running_) return;
    running_ = false;
    if (FrameClock* clock = FrameClock::ofApplication()) clock->remove(this);
}

bool FrameAnimation::step() {
    const double t = std::min(1.0, double(started_.elapsed()) / duration_);
    static const QEasingCurve curve = easeOut();
    const qreal value = t >= 1 ? 1.0 : curve.valueForProgress(t);
    // The last hundredth of the way is less than a pixel of any move and a shade of any fade:
    // the animation ends there instead of spending a frame or two on it.
    if (value >= 1 - settle) {
        running_ = false;
        shown_ = 1;
        emit valueChanged(1.0);
        emit finished();
        // A step may have started it again.
        return running_;
    }
    if (value - shown_ < leastStep_) return true;
    shown_ = value;
    emit valueChanged(value);
    // A step may have started it again.
    return running_;
}

} // namespace vellicor
