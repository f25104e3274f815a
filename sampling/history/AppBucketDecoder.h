#pragma once

// Reads the lines of a per-app history day file. A month of minute files is about 150 MB of
// JSON that the history page and the diagnosis read in one go, so the lines are parsed where
// they lie in the file's text, with one parser kept for them all, and decoded by the records'
// JSON rules (model/JsonDecoder.h); a line that breaks one is skipped alone.

#include "sampling/history/AppBucket.h"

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

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

} // namespace vellicor
