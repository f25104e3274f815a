/*
 * Keeps one two-thread pool behind a static pointer, shared by every caller.
 */
#include "ui/pages/resources/ProbePool.h"

#include <QThreadPool>

namespace vellicor {

QThreadPool& probePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

} // namespace vellicor
