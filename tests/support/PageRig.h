#pragma once

// What a page test draws with: a work pool, a Monitor holding fixed figures, a navigation
// state, settings in memory and a theme, handed to pages as their environment; and small snapshots
// that put the figures the rail reads where a test wants them.

#include "app/AppState.h"
#include "app/PageEnvironment.h"
#include "sampling/WorkPool.h"
#include "support/FixedMonitor.h"
#include "support/SpinUntil.h"
#include "ui/kit/ThemeSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace vellicor::test {

struct PageRig {
    WorkPool work{2}; // first made, last gone: the pages' work may still run as they go
    FixedMonitor fixed;
    AppState app;
    ThemeSource theme;

    Monitor& monitor() { return *fixed; }
    PageEnvironment env() { return {*fixed, app, fixed.prefs, theme, work}; }
};

// A snapshot whose processor is busy `user` + `system` and whose memory uses `used` of 16 GiB.
inline Snapshot figures(double user, double system, double used = 0.25) {
    Snapshot s = Snapshot::empty();
    s.cpu.user = user;
    s.cpu.system = system;
    s.memory.total = 16ull << 30;
    s.memory.app = std::uint64_t(double(s.memory.total) * used);
    return s;
}

} // namespace vellicor::test
