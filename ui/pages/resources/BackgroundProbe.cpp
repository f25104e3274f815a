/*
 * Builds two objects on first use, held by static pointers so that no destructor runs at exit.
 */
#include "ui/pages/resources/BackgroundProbe.h"

namespace vellicor {

QThreadPool& probePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

QObject& probeRelay() {
    static QObject* relay = new QObject;
    return *relay;
}

} // namespace vellicor
