#pragma once

// The one background worker that writes the history files: a single thread that runs the
// submitted jobs one after another, in the order they came, at a low priority. Both history
// stores hand it their writes and the per-app maintenance, so two jobs never touch the same
// file at once and a day's compaction never overlaps an append.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vellicor {

class HistoryWriter {
public:
    // `niceness` is added to the worker thread's scheduling niceness.
    explicit HistoryWriter(int niceness = 15);
    // Runs the jobs still queued, then stops the worker.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // The app's writer, made on first use and kept for the life of the program.
    static HistoryWriter& shared();

    // Queues a job and returns at once.
    void submit(std::function<void()> job);

    // Returns once every job submitted before the call has run (tests and benchmarks).
    void wait();

private:
    void run(int niceness);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vellicor
