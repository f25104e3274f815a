#pragma once

// A private copy of a fixture tree, for readers that write into it as well (a driver's
// selection file). Removed afterwards.

#include <filesystem>
#include <string>
#include <unistd.h>

namespace vellicor::test {

class FixtureCopy {
public:
    explicit FixtureCopy(const std::filesystem::path& fixture) {
        static int counter = 0;
        root_ =
            std::filesystem::temp_directory_path() /
            ("vellicor-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root_);
        std::filesystem::copy(fixture, root_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
    }
    ~FixtureCopy() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    FixtureCopy(const FixtureCopy&) = delete;
    FixtureCopy& operator=(const FixtureCopy&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

} // namespace vellicor::test
