#include "sampling/history/AppBucketDecoder.h"

#include "model/JsonDecoder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vellicor {

namespace {

constexpr std::size_t padding = simdjson::SIMDJSON_PADDING;
// A day file is read up to this size, as every file of the app is (readFile).
constexpr std::size_t fileLimit = 16 * 1024 * 1024;

// The cores the calling thread may run on (threads it starts inherit that).
std::size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace

struct AppBucketDecoder::Parser {
    simdjson::ondemand::parser parser;
    std::string tail; // a line too near the end of the text, copied out with padding behind it
    // A whole day file with padding behind it. Kept from file to file, and never cleared
    // before a read: a month is 150 MB that would otherwise be zeroed and faulted in again.
    std::unique_ptr<char[]> file;
    std::size_t fileCapacity = 0;

    // Room for `size` bytes and the padding, keeping the first `keep` bytes.
    char* fileRoom(std::size_t size, std::size_t keep) {
        if (size + padding > fileCapacity) {
            fileCapacity = std::max(size + padding, fileCapacity * 3 / 2);
            std::unique_ptr<char[]> grown(new char[fileCapacity]);
            if (keep > 0) std::memcpy(grown.get(), file.get(), keep);
            file = std::move(grown);
        }
        return file.get();
    }
};

AppBucketDecoder::AppBucketDecoder() : parser_(std::make_unique<Parser>()) {}
AppBucketDecoder::~AppBucketDecoder() = default;

void AppBucketDecoder::decode(const char* data, std::size_t size, std::size_t capacity,
                              std::vector<AppBucket>& buckets) {
    std::size_t at = 0;
    std::size_t apps = 0;
    while (at < size) {
        const char* found = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const std::size_t end = found ? static_cast<std::size_t>(found - data) : size;
        const std::size_t length = end - at;
        const char* line = data + at;
        std::size_t room = capacity - at;
        at = end + 1;
        if (length == 0) continue;
        // The parser reads up to `padding` bytes past what it parses. A line with that much
        // readable behind it is parsed where it lies; one nearer the end is copied.
        if (room < length + padding) {
            parser_->tail.assign(line, length);
            parser_->tail.append(padding, '\0');
            line = parser_->tail.data();
            room = parser_->tail.size();
        }
        AppBucket& bucket = buckets.emplace_back();
        // The lines of a file hold about as many apps each: room for as many as the line
        // before, or the list grows five times on its way to 15 apps, moving them each time.
        bucket.a.reserve(apps);
        // A damaged line is skipped alone.
        if (!decodeJsonInto(parser_->parser, line, length, room, bucket,
                            DateForm::secondsSince1970))
            buckets.pop_back();
        else
            apps = bucket.a.size();
    }
}

std::vector<AppBucket> AppBucketDecoder::decodeLines(std::string_view text) {
    std::vector<AppBucket> buckets;
    decode(text.data(), text.size(), text.size(), buckets);
    return buckets;
}

std::optional<AppBucket> AppBucketDecoder::decodeLine(std::string_view line) {
    auto buckets = decodeLines(line.substr(0, line.find('\n')));
    if (buckets.size() != 1) return std::nullopt;
    return std::move(buckets.front());
}

std::vector<AppBucket> AppBucketDecoder::decodeFile(const std::filesystem::path& path) {
    std::vector<AppBucket> buckets;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return buckets;
    struct stat st {};
    std::size_t size = 0;
    bool readable = ::fstat(fd, &st) == 0;
    // Room for the size the file has now; a file that grows while it is read gets more.
    std::size_t room = std::min(
        std::max<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), 4096),
        fileLimit);
    parser_->fileRoom(room, 0);
    while (readable && size < fileLimit) {
        if (size == room) {
            char more[4096];
            const ssize_t n = ::read(fd, more, std::min(sizeof more, fileLimit - size));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                readable = n == 0;
                break;
            }
            room = std::min(std::max(room * 2, size + n), fileLimit);
            std::memcpy(parser_->fileRoom(room, size) + size, more, static_cast<std::size_t>(n));
            size += static_cast<std::size_t>(n);
            continue;
        }
        const ssize_t n = ::read(fd, parser_->file.get() + size, room - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            readable = n == 0;
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!readable) return buckets;
    char* text = parser_->file.get();
    std::memset(text + size, 0, padding);
    // A minute line is some 3 kB: room for the day's buckets at once.
    buckets.reserve(size / 2048 + 1);
    decode(text, size, size + padding, buckets);
    return buckets;
}

std::vector<std::vector<AppBucket>>
AppBucketDecoder::decodeFiles(const std::vector<std::filesystem::path>& files) {
    std::vector<std::vector<AppBucket>> days(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        AppBucketDecoder decoder;
        for (std::size_t i = next++; i < files.size(); i = next++)
            days[i] = decoder.decodeFile(files[i]);
    };
    const std::size_t helpers = std::min(usableCores(), files.size()) - (files.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (auto& thread : threads)
        thread.join();
    return days;
}

} // namespace vellicor
