#pragma once

// Runs the event loop of a test until something it waits for holds, or for a while.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace vellicor::test {

// Runs the event loop until `done` holds or `ms` milliseconds have passed; whether it holds.
inline bool spinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop for `ms` milliseconds.
inline void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

} // namespace vellicor::test
