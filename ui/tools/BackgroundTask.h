#pragma once

// Work that a page hands to a background thread, with its result coming back to the page on
// the main thread. The result is bound to a context object (the page or a sheet): once that is
// gone the result is dropped, since the watcher that would deliver it went with it. The worker
// touches nothing but its own copies and the promise it fills.

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <utility>

namespace vellicor {

// The pool the tools pages run their probes and history loads on. Never Qt's global pool: a
// slow lsof run or a year of history would hold up everything else queued there (on two cores
// it has two threads).
QThreadPool& toolsThreadPool();

// Runs `work` (returning a T) on `pool`, then `done(T)` on the main thread while `context`
// still exists.
template <class T, class Work, class Done>
void runInBackground(QThreadPool& pool, QObject* context, Work work, Done done) {
    auto* watcher = new QFutureWatcher<T>(context);
    auto promise = std::make_shared<QPromise<T>>();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)]() mutable {
                         QFuture<T> future = watcher->future();
                         watcher->deleteLater();
                         // A pool torn down before the work ran leaves no result.
                         if (future.resultCount() > 0) done(future.takeResult());
                     });
    watcher->setFuture(promise->future());
    promise->start();
    pool.start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace vellicor
