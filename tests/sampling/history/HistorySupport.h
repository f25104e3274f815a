#pragma once

// What the history tests share: a private folder, a clock the test moves, local times by their
// calendar fields, and apps and snapshots made in one line.

#include "model/Snapshot.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vellicor::testing {

namespace fs = std::filesystem;

// A folder of its own for one test, removed at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string p = (fs::temp_directory_path() / "vellicor-test-XXXXXX").string();
        if (::mkdtemp(p.data())) path = p;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // A subfolder that is made again on every call, as the app's folder functions do.
    auto folderURL(const std::string& name) const {
        return [p = path / name] {
            fs::create_directories(p);
            return p;
        };
    }
};

// Local wall-clock time (the tests' zone is central European time).
inline Time local(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    std::time_t s = std::mktime(&tm);
    return Time{std::chrono::duration_cast<Time::duration>(
        std::chrono::duration<double>(static_cast<double>(s) + second))};
}

inline Time plusSeconds(Time t, double seconds) {
    return t + std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
}

inline AppUsage app(std::string id, double cpu, std::uint64_t memory = 0) {
    AppUsage a;
    a.name = id;
    a.id = "/apps/" + id;
    a.cpu = cpu;
    a.memory = memory;
    return a;
}

inline Snapshot snapshotAt(Time date, std::vector<AppUsage> apps = {}) {
    Snapshot s = Snapshot::empty();
    s.date = date;
    s.apps = std::move(apps);
    return s;
}

inline std::string fixture(const std::string& name) {
    return *readFile(fs::path(VELLICOR_FIXTURES) / "history" / name);
}

} // namespace vellicor::testing
