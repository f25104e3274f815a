#pragma once

// Reads the lines of a per-app history day file. A month of minute files is about 150 MB of
// JSON that the history page and the diagnosis read in one go, so the lines are read off the
// file's text in one pass with one event parser kept for them all, and the apps' ids and names,
// the same in every minute, are shared between the buckets rather than copied into each. Each line
// is read straight into its bucket by the records' JSON decoder (model/JsonDecoder.h); a line
// that does not decode is skipped alone. The day files of a load
// are shared out among the calling thread and the free threads of the app's work pool, each with a
// parser and a file buffer kept for the files it reads in that load.

#include "sampling/history/AppBucket.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

class WorkPool;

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

    // The buckets of each file, in the order of `files`, read as `readFiles` reads them.
    static std::vector<std::vector<AppBucket>>
    decodeFiles(const std::vector<std::filesystem::path>& files, WorkPool* pool = nullptr);

    // Reads the files on the calling thread and threads of `pool` and hands them on in the
    // order of `files`, each as soon as it and those before it are decoded: `sized(i, buckets)`
    // for file i, with about how many buckets it holds (not for a file that cannot be read),
    // then `take(i, bucket)` for each of its buckets in line order. Both run on the calling
    // thread, while the pool's threads go on with the later files (as each bucket is decoded
    // when there is no pool, one file or one core); returns once all are handed on. Never waits
    // for a thread of the pool that has not started, so it may run on the pool itself.
    static void readFiles(WorkPool* pool, const std::vector<std::filesystem::path>& files,
                          const std::function<void(std::size_t, std::size_t)>& sized,
                          const std::function<void(std::size_t, AppBucket&&)>& take);

private:
    using Take = std::function<void(AppBucket&&)>;

    // Decodes the lines of `size` bytes at `data`.
    void decode(const char* data, std::size_t size, const Take& take);
    // Reads a day file; nothing when it cannot be read.
    void decodeFile(const std::filesystem::path& file,
                    const std::function<void(std::size_t)>& sized, const Take& take);

    struct Parser;
    std::unique_ptr<Parser> parser_;
};

} // namespace vellicor
