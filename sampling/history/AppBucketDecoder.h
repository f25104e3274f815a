#pragma once

// Reads the lines of a per-app history day file. A month of minute files is about 150 MB of
// JSON that the history page and the diagnosis read in one go, so each line is read where it
// lies in the file's text, in one pass with one parser kept for them all, and the apps' ids
// and names, the same in every minute, are shared between the buckets rather than copied into
// each. A line in the form the app writes is read straight into its bucket; any other is left
// to the records' general JSON rules (model/JsonDecoder.h), which take it or skip it alone.
// Several day files are read in turn on one reader thread that lives as long as the process,
// keeping its parser and its file buffer from load to load.

#include "sampling/history/AppBucket.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

class AppBucketDecoder {
public:
    AppBucketDecoder();
    ~AppBucketDecoder();
    AppBucketDecoder(const AppBucketDecoder&) = delete;
    AppBucketDecoder& operator=(const AppBucketDecoder&) = delete;

    // The buckets of a day file's text, one per line that decodes; empty lines are skipped.
    std::vector<AppBucket> decodeLines(std::string_view text);

    // One line (without its line feed), or none when it does not decode.
    std::optional<AppBucket> decodeLine(std::string_view line);

    // The buckets of a day file; none when it cannot be read.
    std::vector<AppBucket> decodeFile(const std::filesystem::path& file);

    // The buckets of each file, in the order of `files`.
    static std::vector<std::vector<AppBucket>>
    decodeFiles(const std::vector<std::filesystem::path>& files);

    // Reads the files in order on the reader thread and waits for it: `sized(i, buckets)`
    // once file i is in memory, with about how many buckets it holds, then `take(i, bucket)`
    // for each of its buckets as soon as it is decoded, in line order. Both run on the reader.
    static void readFiles(const std::vector<std::filesystem::path>& files,
                          const std::function<void(std::size_t, std::size_t)>& sized,
                          const std::function<void(std::size_t, AppBucket&&)>& take);

private:
    using Take = std::function<void(AppBucket&&)>;

    // Decodes the lines of `size` bytes at `data`, of which `capacity` may be read.
    void decode(const char* data, std::size_t size, std::size_t capacity, const Take& take);
    // Reads a day file; nothing when it cannot be read.
    void decodeFile(const std::filesystem::path& file,
                    const std::function<void(std::size_t)>& sized, const Take& take);

    struct Parser;
    std::unique_ptr<Parser> parser_;
};

} // namespace vellicor
