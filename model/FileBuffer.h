#pragma once

// A file read whole into a buffer kept from file to file, for the readers that parse the app's
// files where they lie: the bytes are read straight into room made for them, neither zeroed
// first nor copied after, and followed by as many zero bytes as the parser needs past the end.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace vellicor {

class FileBuffer {
public:
    // Reads the file (up to `limit` bytes), followed by `spare` zero bytes; false when it cannot
    // be read.
    bool read(const std::filesystem::path& path, std::size_t spare,
              std::size_t limit = 16 * 1024 * 1024);

    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {bytes_.get(), size_}; }

    // Lets the room go.
    void release();

private:
    // Room for `size` bytes, keeping the first `keep`.
    char* room(std::size_t size, std::size_t keep);

    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

} // namespace vellicor
