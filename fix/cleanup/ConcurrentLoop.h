#pragma once

// Runs `body(0)` … `body(count - 1)` a few at a time on the app's work pool and returns when
// all have ended; with no pool, one after another on the calling thread. Each body here waits
// on a child process (du) rather than on the processor, so a handful at a time keeps the disk
// busy without flooding it.

#include "sampling/WorkPool.h"

#include <cstddef>

namespace vellicor {

// At most this many bodies at once, the calling thread's included.
inline constexpr std::size_t concurrentBodies = 4;

template <class Body> void forEachConcurrently(WorkPool* pool, std::size_t count, Body body) {
    if (!pool) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    pool->forEach(count, concurrentBodies - 1, body);
}

} // namespace vellicor
