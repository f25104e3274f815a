#pragma once

// On-demand probes of the resource pages (a tool run that blocks for seconds, such as the disk
// page's lookup of what holds a volume) run on a thread pool of their own, never the
// application's global one nor the tools pages' pool, where a listing of minutes may be under
// way; runInBackground hands their results back to the page that asked.

class QThreadPool;

namespace vellicor {

// The pool (two threads). Made on first use and never torn down, so quitting never waits for
// a probe still running.
QThreadPool& probePool();

} // namespace vellicor
