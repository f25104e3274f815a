#pragma once

// A private XDG_DATA_HOME for one test: the shared folder of the programs under test is
// $XDG_DATA_HOME/Vellicor. The variable is restored and the folder removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace vellicor::test {

class TempDataHome {
public:
    TempDataHome() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("vellicor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    ~TempDataHome() {
        if (saved_)
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path sharedFolder() const { return root_ / "Vellicor"; }

    // Writes a file below the shared folder, creating its folders.
    void write(const std::filesystem::path& relative, const std::string& content) const {
        auto path = sharedFolder() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }

private:
    std::filesystem::path root_;
    std::optional<std::string> saved_;
};

inline std::string readFixture(const std::filesystem::path& relative) {
    std::ifstream in(std::filesystem::path(VELLICOR_FIXTURES) / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace vellicor::test
