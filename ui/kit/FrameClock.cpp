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
        if (!timer_.isActive()) timer_.start();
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
        if (running_.empty()) timer_.stop();
    }

    QTimer timer_;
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
    if (t >= 1) running_ = false;
    emit valueChanged(t >= 1 ? 1.0 : curve.valueForProgress(t));
    if (t >= 1) emit finished();
    // A step may have started it again.
    return running_;
}

} // namespace vellicor
