#pragma once

// Ejecting a mounted volume: its file system is unmounted and then, when nothing else of its
// drive stays mounted, the drive is powered off (or its medium ejected) so that it can be
// unplugged. Asynchronous: the call returns at once and the steps go on without the caller.

#include <functional>
#include <string>

namespace vellicor {

class VolumeEjector {
public:
    virtual ~VolumeEjector() = default;

    // Ejects the volume mounted at `mountPath`. `done`, when given, is called once on the
    // caller's thread when the steps are over: true when the file system was unmounted and
    // every later step taken succeeded. A volume that is busy or refused stays as it was.
    virtual void eject(const std::string& mountPath, std::function<void(bool)> done = {}) = 0;
};

} // namespace vellicor
