#pragma once

// A home folder of its own for one test, with helpers that lay out caches and projects in it,
// and a tool launcher that runs the real du while playing every other tool.

#include "fakes/FakeToolLauncher.h"
#include "fix/cleanup/CleanupScanner.h"
#include "platform/PosixToolLauncher.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vellicor::test {

namespace fs = std::filesystem;

class TempHome {
public:
    TempHome() {
        static int counter = 0;
        root_ = fs::temp_directory_path() / ("vellicor-cleanup-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "outside");
    }
    ~TempHome() {
        std::error_code ec;
        // Read-only folders a test made must be writable again to go.
        for (auto it = fs::recursive_directory_iterator(root_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory() && !it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const fs::path& root() const { return root_; }
    fs::path home() const { return root_ / "home"; }
    // A folder beside the home folder, for what must never be touched.
    fs::path outside() const { return root_ / "outside"; }
    CleanupScanner::Places places() const { return CleanupScanner::Places::under(home()); }

    fs::path folder(const fs::path& relative) const {
        fs::create_directories(home() / relative);
        return home() / relative;
    }
    // A file of `bytes` real bytes (written, not a sparse hole), folders made as needed.
    fs::path file(const fs::path& relative, std::size_t bytes = 0) const {
        fs::create_directories((home() / relative).parent_path());
        std::ofstream out(home() / relative, std::ios::binary | std::ios::trunc);
        const std::string block(64 * 1024, 'x');
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            out.write(block.data(), static_cast<std::streamsize>(n));
            left -= n;
        }
        return home() / relative;
    }
    fs::path link(const fs::path& relative, const fs::path& target) const {
        fs::create_directories((home() / relative).parent_path());
        fs::create_directory_symlink(target, home() / relative);
        return home() / relative;
    }

private:
    fs::path root_;
};

// Runs du for real and plays every other tool through `fake`.
class DuLauncher final : public ToolLauncher {
public:
    FakeToolLauncher fake;

    bool isExecutable(const std::string& path) const override {
        return path == "/usr/bin/du" ? real_.isExecutable(path) : fake.isExecutable(path);
    }
    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   std::chrono::nanoseconds timeout) const override {
        if (path == "/usr/bin/du") return real_.run(path, arguments, environment, timeout);
        return fake.run(path, arguments, environment, timeout);
    }
    std::optional<ToolExit> runToExit(const std::string& path,
                                      const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& environment,
                                      std::chrono::nanoseconds timeout) const override {
        return fake.runToExit(path, arguments, environment, timeout);
    }

private:
    PosixToolLauncher real_;
};

// What du prints for a folder of `kib` kibibytes.
inline std::string duOutput(std::uint64_t kib, const fs::path& path) {
    return std::to_string(kib) + "\t" + path.string() + "\n";
}

} // namespace vellicor::test
