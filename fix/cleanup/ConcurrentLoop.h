#pragma once

// Runs `body(0)` … `body(count - 1)` on a few threads at once and returns when all have ended.
// Each body here waits on a child process (du) rather than on the processor, so a handful at a
// time keeps the disk busy without flooding it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace vellicor {

template <class Body> void forEachConcurrently(std::size_t count, Body body) {
    const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min({count, cores, std::size_t{4}});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::jthread> threads;
    for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(work);
    work(); // the calling thread is one of them
}

} // namespace vellicor
