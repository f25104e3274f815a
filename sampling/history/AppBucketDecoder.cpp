#include "sampling/history/AppBucketDecoder.h"

#include "model/FileBuffer.h"
#include "model/JsonDecoder.h"
#include "sampling/WorkPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_map>

namespace vellicor {

namespace {

// A day file is read up to this size, as every file of the app is (readFile).
constexpr std::size_t fileLimit = 16 * 1024 * 1024;

// The apps' ids and names of the lines read so far, each kept once. A month asks for them
// some 1.3 million times; the texts share long prefixes ("/usr/share/applications/...") and
// differ near their ends, so the hash takes the length and the last and first few bytes
// rather than every byte, and equal hashes are settled by comparing the texts.
class NamePool {
public:
    SharedString operator()(std::string_view text) {
        if (auto found = names_.find(text); found != names_.end()) return found->second;
        SharedString name(text);
        names_.emplace(name.view(), name);
        return name;
    }
    void clear() { names_.clear(); }

private:
    struct EdgeHash {
        std::size_t operator()(std::string_view text) const noexcept {
            // The last 16 bytes: ids end alike (".desktop" is 8) and differ just before.
            std::uint64_t words[3] = {0, 0, 0};
            const std::size_t n = text.size();
            if (n >= 24) {
                std::memcpy(&words[0], text.data(), 8);
                std::memcpy(&words[1], text.data() + n - 16, 16);
            } else if (n > 0) {
                std::memcpy(words, text.data(), n);
            }
            std::uint64_t h = n;
            for (std::uint64_t w : words) {
                h = (h ^ w) * 0x9e3779b97f4a7c15ULL;
                h ^= h >> 32;
            }
            return static_cast<std::size_t>(h);
        }
    };
    std::unordered_map<std::string_view, SharedString, EdgeHash> names_; // keys view their values
};

} // namespace

struct AppBucketDecoder::Parser {
    JsonDecoder<NamePool> decoder;
    // A whole day file. Kept from file to file of a load (a month is 150 MB that would
    // otherwise be faulted in again), and let go once the load is done: a reader per core each
    // keeping a day of minutes (some 5 MB) would hold tens of MB in an app that is idle between
    // loads.
    FileBuffer file;

    // What one load's reading leaves: the names, which the buckets keep alive as long as they
    // need them, and the room for a day file.
    void release() {
        decoder.names().clear();
        file.release();
    }
};

AppBucketDecoder::AppBucketDecoder() : parser_(std::make_unique<Parser>()) {}
AppBucketDecoder::~AppBucketDecoder() = default;

void AppBucketDecoder::decode(const char* data, std::size_t size, const Take& take) {
    std::size_t at = 0;
    std::size_t apps = 0;
    AppBucket bucket;
    while (at < size) {
        const char* found = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const std::size_t end = found ? static_cast<std::size_t>(found - data) : size;
        const std::size_t length = end - at;
        const char* line = data + at;
        at = end + 1;
        if (length == 0) continue;
        // The lines of a file hold about as many apps each: room for as many as the line
        // before, or the list grows five times on its way to 15 apps, moving them each time.
        bucket = AppBucket{};
        bucket.a.reserve(apps);
        // A damaged line is skipped alone.
        if (!parser_->decoder.decode({line, length}, bucket, DateForm::secondsSince1970)) continue;
        apps = bucket.a.size();
        take(std::move(bucket));
    }
}

std::vector<AppBucket> AppBucketDecoder::decodeLines(std::string_view text) {
    std::vector<AppBucket> buckets;
    decode(text.data(), text.size(),
           [&](AppBucket&& bucket) { buckets.push_back(std::move(bucket)); });
    return buckets;
}

std::optional<AppBucket> AppBucketDecoder::decodeLine(std::string_view line) {
    auto buckets = decodeLines(line.substr(0, line.find('\n')));
    if (buckets.size() != 1) return std::nullopt;
    return std::move(buckets.front());
}

std::vector<AppBucket> AppBucketDecoder::decodeFile(const std::filesystem::path& path) {
    std::vector<AppBucket> buckets;
    decodeFile(
        path, [&](std::size_t size) { buckets.reserve(size / 2048 + 1); },
        [&](AppBucket&& bucket) { buckets.push_back(std::move(bucket)); });
    return buckets;
}

void AppBucketDecoder::decodeFile(const std::filesystem::path& path,
                                  const std::function<void(std::size_t)>& sized, const Take& take) {
    FileBuffer& file = parser_->file;
    if (!file.read(path, 0, fileLimit)) return;
    // A minute line is some 3 kB: room for the day's buckets at once.
    sized(file.size() / 2048 + 1);
    decode(file.data(), file.size(), take);
}

void AppBucketDecoder::readFiles(WorkPool* pool, const std::vector<std::filesystem::path>& files,
                                 const std::function<void(std::size_t, std::size_t)>& sized,
                                 const std::function<void(std::size_t, AppBucket&&)>& take) {
    // The files are shared out among the calling thread and as many of the pool's threads as
    // are free, one decoder each, kept for the files it reads in this load; never more readers
    // than cores, which would only take turns on them.
    const std::size_t readers =
        pool ? std::min({static_cast<std::size_t>(std::max(pool->size(), 1)),
                         static_cast<std::size_t>(WorkPool::usableCores()), files.size()})
             : 1;
    // With one reader nothing runs beside the reading: each bucket is handed on as it is
    // decoded, rather than kept until its file is done.
    if (readers <= 1) {
        AppBucketDecoder decoder;
        for (std::size_t i = 0; i < files.size(); ++i)
            decoder.decodeFile(
                files[i], [&](std::size_t size) { sized(i, size); },
                [&](AppBucket&& bucket) { take(i, std::move(bucket)); });
        return;
    }

    struct Day {
        std::vector<AppBucket> buckets;
        std::optional<std::size_t> size; // absent when the file could not be read
        bool done = false;
    };
    // Shared with the readers on the pool, which may start after this call has returned:
    // they then find no file left to take, and touch nothing of the call.
    struct Load {
        const std::vector<std::filesystem::path>* files = nullptr;
        std::vector<Day> days;
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t next = 0; // the first file no reader has taken yet
        std::size_t busy = 0; // files being read now
        std::exception_ptr failure;
    };
    auto load = std::make_shared<Load>();
    load->files = &files;
    load->days.resize(files.size());
    // Reads the first file no reader has taken, with `lock` held on entry and on return;
    // false when none is left.
    auto readNext = [](Load& shared, AppBucketDecoder& decoder,
                       std::unique_lock<std::mutex>& lock) {
        if (shared.next >= shared.days.size()) return false;
        const std::size_t i = shared.next++;
        ++shared.busy;
        lock.unlock();
        Day day;
        try {
            decoder.decodeFile(
                (*shared.files)[i],
                [&](std::size_t size) {
                    day.size = size;
                    day.buckets.reserve(size);
                },
                [&](AppBucket&& bucket) { day.buckets.push_back(std::move(bucket)); });
        } catch (...) {
            lock.lock();
            if (!shared.failure) shared.failure = std::current_exception();
            shared.next = shared.days.size();
            lock.unlock();
        }
        day.done = true;
        lock.lock();
        shared.days[i] = std::move(day);
        --shared.busy;
        shared.finished.notify_all();
        return true;
    };

    for (std::size_t h = 1; h < readers; ++h)
        pool->start([load, readNext] {
            AppBucketDecoder decoder;
            std::unique_lock lock(load->mutex);
            while (readNext(*load, decoder, lock)) {
            }
        });

    // Each file is handed on whole, in the order of `files`, as soon as it and those before it
    // are decoded, while the readers go on with the files after it: sums over the buckets see
    // them in the same order whichever reader decoded which file. While the file to hand on is
    // still being read, the calling thread reads a later one rather than wait, so a load never
    // waits for a reader the pool has not started.
    AppBucketDecoder decoder;
    std::exception_ptr handing;
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            Day day;
            {
                std::unique_lock lock(load->mutex);
                while (!load->days[i].done && !load->failure)
                    if (!readNext(*load, decoder, lock)) load->finished.wait(lock);
                if (load->failure) break;
                day = std::move(load->days[i]);
            }
            if (!day.size) continue;
            sized(i, *day.size);
            for (auto& bucket : day.buckets)
                take(i, std::move(bucket));
        }
    } catch (...) {
        handing = std::current_exception();
        std::lock_guard lock(load->mutex);
        load->next = files.size();
    }
    // The readers still reading use this call's list of files until they are done.
    std::unique_lock lock(load->mutex);
    load->finished.wait(lock, [&] { return load->busy == 0; });
    if (handing) std::rethrow_exception(handing);
    if (load->failure) std::rethrow_exception(load->failure);
}

std::vector<std::vector<AppBucket>>
AppBucketDecoder::decodeFiles(const std::vector<std::filesystem::path>& files, WorkPool* pool) {
    std::vector<std::vector<AppBucket>> days(files.size());
    readFiles(
        pool, files, [&](std::size_t i, std::size_t size) { days[i].reserve(size); },
        [&](std::size_t i, AppBucket&& bucket) { days[i].push_back(std::move(bucket)); });
    return days;
}

} // namespace vellicor
