#include "ui/tools/ToolPool.h"

#include <QThreadPool>

namespace vellicor {

QThreadPool& toolPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        // Idle threads end soon: most visits run no tool at all.
        p->setExpiryTimeout(10'000);
        return p;
    }();
    return *pool;
}

} // namespace vellicor
