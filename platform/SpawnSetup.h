#pragma once

// What the app starts a child process with besides its program and arguments: the file
// actions a caller adds (its standard streams, then closing everything else), and the child's
// signals set back to their defaults and unblocked, since signals the app blocks or ignores (a
// broken pipe, say) are the child's business again. Released when it goes.

#include <spawn.h>

namespace vellicor {

class SpawnSetup {
public:
    // With `newSession`, the child leads a session of its own, apart from the app's terminal
    // and process group, as a program that is to outlive the app does.
    explicit SpawnSetup(bool newSession = false);
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace vellicor
