#pragma once

// Processes as /proc tells them. Reads a proc tree and a cgroup tree from the roots it is
// given, so tests run it on fixture trees.
//
// Reading cost: a sample reads "stat" of every process, and "statm" and, where readable, "io"
// of those it wants more of; "schedstat" tells first, at a third of the cost of "stat",
// whether a process of one thread has run at all. Opening those files anew each time costs about
// three times as much as reading them again through a descriptor kept open (pread at offset 0 makes
// /proc produce fresh text, and a descriptor of a process that has ended answers an error, so a
// reused pid is never read through an old descriptor). read(), readMemoryAndDisk() and
// readRunTime() therefore keep up to `keptDescriptors` descriptors open between calls and fall
// back to open-read-close beyond that; pids() closes those of processes that are no longer
// listed.
// The owner of a process is read once per process.
//
// Threads: the functions are safe to call from several threads at once, except read(),
// readMemoryAndDisk(), readRunTime() and pids() of an instance that keeps descriptors, which
// belong to the one thread that samples.

#include "model/UniqueFd.h"
#include "platform/ProcessSource.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace vellicor {

class LinuxProcessSource final : public ProcessSource {
public:
    explicit LinuxProcessSource(const std::filesystem::path& procRoot = "/proc",
                                const std::filesystem::path& cgroupRoot = "/sys/fs/cgroup",
                                std::size_t keptDescriptors = 0);
    ~LinuxProcessSource() override;
    LinuxProcessSource(const LinuxProcessSource&) = delete;
    LinuxProcessSource& operator=(const LinuxProcessSource&) = delete;

    std::vector<std::int32_t> pids() override;
    std::optional<ProcessBasics> basics(std::int32_t pid) override;
    std::optional<ProcessCounters> counters(std::int32_t pid) override;
    std::optional<ProcessReading> read(std::int32_t pid) override;
    bool readMemoryAndDisk(std::int32_t pid, ProcessCounters& counters) override;
    std::optional<ProcessRunTime> readRunTime(std::int32_t pid) override;
    std::optional<std::string> executablePath(std::int32_t pid) override;
    std::optional<std::string> workingFolder(std::int32_t pid) override;
    std::optional<std::string> commandLine(std::int32_t pid) override;
    std::optional<ProcessUnit> unit(std::int32_t pid) override;
    std::uint64_t clockNanos() override;

    // Descriptors that the per-sample reads hold open right now.
    std::size_t keptDescriptorCount() const { return held_; }

private:
    // What read() keeps of one process: its descriptors (none when not kept) and its owner.
    // Each descriptor kept counts in held_, so they are given up through release() alone.
    struct Kept {
        UniqueFd stat;
        UniqueFd statm;
        UniqueFd io;
        UniqueFd schedstat;
        bool known = false;          // uid and startTicks are set
        bool ioRefused = false;      // "io" is not readable for this process
        bool runTimeRefused = false; // nor "schedstat"
        std::uint32_t uid = 0;
        std::uint64_t startTicks = 0;
        std::uint64_t listed = 0; // the generation of pids() that last listed it
    };
    struct Leader {
        std::int32_t pid = 0;
        std::uint64_t startTicks = 0;
    };

    std::optional<std::string> readWhole(std::int32_t pid, const char* file) const;
    std::optional<std::string> link(std::int32_t pid, const char* name) const;
    std::optional<std::uint64_t> startTicksOf(std::int32_t pid) const;
    std::uint32_t ownerOf(std::int32_t pid) const;
    std::optional<Time> startTime(std::uint64_t startTicks) const;
    long readKept(std::int32_t pid, const char* file, UniqueFd& fd, char* buf, std::size_t size);
    std::optional<ProcessReading> readWith(std::int32_t pid, Kept& kept);
    void release(Kept& kept);

    UniqueFd procFd_;
    std::filesystem::path cgroupRoot_;
    std::optional<std::int64_t> bootTime_;
    std::uint64_t ticksPerSecond_ = 100;
    std::uint64_t pageSize_ = 4096;
    std::size_t budget_ = 0;
    std::size_t held_ = 0;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::int32_t, Kept> kept_;
    std::mutex leadersMutex_;
    std::unordered_map<std::string, Leader> leaders_; // by cgroup folder
};

// Raises the soft limit of open descriptors towards `wanted`, never above the hard limit and
// never lowering it. Returns the soft limit in force afterwards.
std::size_t raiseDescriptorLimit(std::size_t wanted);

} // namespace vellicor
