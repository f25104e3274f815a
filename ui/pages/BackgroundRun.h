#pragma once

// Runs a blocking step on a thread pool and hands its result back to a page on the main
// thread. The hand-back is bound to the page: it goes through a watcher the page owns, so a
// page that is gone (the user moved on) drops the result instead of receiving it.

#include "sampling/WorkPool.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <memory>
#include <type_traits>
#include <utility>

namespace vellicor {

// Calls `work()` on `pool` (the app's `WorkPool`, or a `TaskGroup` on it), then
// `done(result)` (or `done()` for a step without a result) on `context`'s thread, unless
// `context` has been deleted by then. A pool that drops the work (it is ending) never calls
// `done`.
template <class Pool, class Work, class Done>
void runInBackground(Pool& pool, QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             done();
                         } else {
                             if (watcher->future().resultCount() == 0) return;
                             done(watcher->future().takeResult());
                         }
                     });
    promise->start();
    watcher->setFuture(promise->future());
    pool.start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    });
}

} // namespace vellicor
