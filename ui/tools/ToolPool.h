#pragma once

// The thread pool on which the tools pages run command-line tools and probes (docker, brew):
// one of their own, never Qt's global pool, so that a Homebrew listing of two minutes holds up
// nothing else of the app. Two threads: the machine is not the app's to keep busy.

class QThreadPool;

namespace vellicor {

// Made on first use and never deleted: quitting must not wait for a tool that is still
// running (its child ends with the app's session or on its own time-out).
QThreadPool& toolPool();

} // namespace vellicor
