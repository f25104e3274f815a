#pragma once

// The file and process steps of moving the app's bundle folder to where it is installed: the
// copy there, the old copy's folder into the Trash, its running programs asked to quit, and
// the new copy started.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace vellicor {

class BundleInstaller {
public:
    virtual ~BundleInstaller() = default;

    // True when anything (a file, a folder, a link) is at `path`.
    virtual bool exists(const std::filesystem::path& path) = 0;

    // Asks every process of this user whose program lies inside `folder`, this one aside, to
    // quit (SIGTERM), and waits up to `wait` for them to end.
    virtual void quitProgramsIn(const std::filesystem::path& folder,
                                std::chrono::milliseconds wait) = 0;

    // Each answers none on success, else a description of what went wrong.
    virtual std::optional<std::string> moveToTrash(const std::filesystem::path& path) = 0;
    // Copies the folder `from` to `to` (which must not exist) whole, or leaves nothing there.
    virtual std::optional<std::string> copyFolder(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) = 0;
    // Starts `program` in a session of its own, so it outlives this process.
    virtual std::optional<std::string> start(const std::filesystem::path& program) = 0;

    // True once the program started last has ended.
    virtual bool startedProgramEnded() = 0;

    // The mount point of the file system `path` lies on, or none.
    virtual std::optional<std::string> mountPointOf(const std::filesystem::path& path) = 0;
};

} // namespace vellicor
