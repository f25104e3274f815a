#pragma once

// Waits for children that nobody else waits for any more (a tool that overran its time and is
// ending, a settings window left running), so that none stays a zombie once it exits. One
// thread waits for all of them, through a process descriptor each: a child that runs for hours
// holds up nobody else. The thread starts with the first child handed over and ends once none
// is left, so an idle app has none.

#include "model/UniqueFd.h"

#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace vellicor {

class ChildReaper {
public:
    ChildReaper();
    // Stops waiting; children still running are left to the system.
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    // Takes over waiting for `pid`, a child of this process nobody has reaped. Never blocks.
    void reap(pid_t pid) noexcept;

    // The one every launcher of the program hands its children to. Children belong to the
    // process, not to a launcher, and may outlive any of them: it is never destroyed, so a
    // child handed over while the program ends still finds it.
    static ChildReaper& forProcess();

private:
    struct Child {
        pid_t pid = 0;
        UniqueFd pidfd; // none on kernels without process descriptors: then looked at often
    };
    void run();

    std::mutex mutex_;
    std::vector<Child> added_; // handed over, not yet taken up by the thread
    bool running_ = false;     // the thread waits, or is about to
    bool stopping_ = false;
    UniqueFd wake_; // an eventfd: new children, or stopping
    std::thread thread_;
};

} // namespace vellicor
