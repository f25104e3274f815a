#pragma once

// On-demand probes of the pages (a tool run that blocks for seconds) run on a thread pool of
// their own, never the application's global one, and hand their result back on the main
// thread to whoever asked, unless that object is gone by then: a page left while its probe
// runs simply never hears of it.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace vellicor {

// The pool (two threads). Made on first use and never torn down, so quitting never waits for
// a probe still running.
QThreadPool& probePool();

// An object of the main thread that outlives every probe: results travel to the main thread
// through it. Made on first use, which must be on the main thread.
QObject& probeRelay();

// Runs `work` on the pool, then `done` with its result on the main thread while `receiver`
// still exists. Called on the main thread.
template <class Result>
void runProbe(QObject* receiver, std::function<Result()> work, std::function<void(Result)> done) {
    QObject* relay = &probeRelay();
    QPointer<QObject> target(receiver);
    probePool().start([relay, target, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        // The pointer is only looked at on the main thread, where the receiver lives.
        QMetaObject::invokeMethod(
            relay,
            [target, done = std::move(done), result] {
                if (target) done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace vellicor
