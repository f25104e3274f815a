/*
 * Builds one shared pool on the first call; destroying it at exit waits for running work.
 */
#include "ui/tools/BackgroundTask.h"

namespace vellicor {

QThreadPool& toolsThreadPool() {
    static QThreadPool pool;
    return pool;
}

} // namespace vellicor
