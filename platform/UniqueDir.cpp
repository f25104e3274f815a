/*
 * Turns an open folder descriptor into a listing, giving up the descriptor only after fdopendir
 * has succeeded.
 */
#include "platform/UniqueDir.h"

#include <cerrno>

namespace vellicor {

UniqueDir UniqueDir::adopt(UniqueFd folder) {
    if (!folder) return {};
    if (DIR* dir = ::fdopendir(folder.get())) {
        folder.release();
        return UniqueDir(dir);
    }
    // Closing the descriptor may overwrite errno.
    const int error = errno;
    folder.reset();
    errno = error;
    return {};
}

} // namespace vellicor
