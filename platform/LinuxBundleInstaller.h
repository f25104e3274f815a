#pragma once

#include "platform/BundleInstaller.h"
#include "platform/FreedesktopTrash.h"

#include <sys/types.h>

namespace vellicor {

// The steps on this machine: /proc for the running programs (signalled through process
// descriptors, so a reused pid is never hit), the user's trash, posix_spawn (no shell).
class LinuxBundleInstaller final : public BundleInstaller {
public:
    LinuxBundleInstaller() = default;
    ~LinuxBundleInstaller() override;

    bool exists(const std::filesystem::path& path) override;
    void quitProgramsIn(const std::filesystem::path& folder,
                        std::chrono::milliseconds wait) override;
    std::optional<std::string> moveToTrash(const std::filesystem::path& path) override;
    std::optional<std::string> copyFolder(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override;
    std::optional<std::string> start(const std::filesystem::path& program) override;
    bool startedProgramEnded() override;
    std::optional<std::string> mountPointOf(const std::filesystem::path& path) override;

private:
    FreedesktopTrash trash_;
    pid_t started_ = -1;
    bool ended_ = false;
};

} // namespace vellicor
