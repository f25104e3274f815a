/*
 * Turns the text of a proc tree into process facts along two paths. One-off questions such as
 * basics(), counters() and unit() open, read and close their files each time; sampling goes from
 * read() through readWith() to readKept(), which may leave descriptors open in kept_. On that path
 * read() has to come first for a pid, because readMemoryAndDisk() and readRunTime() answer only
 * for entries it has filled in. held_ counts the open descriptors against budget_, and pids()
 * drops the entries of processes no longer listed. unit() has a cache of its own, leaders_, behind
 * a mutex.
 */
#include "platform/LinuxProcessSource.h"

#include "model/TextFields.h"
#include "platform/FileSystem.h"
#include "platform/ProcFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellicor {

namespace {

// "PID/file" into buf.
void entryPath(char* buf, size_t size, std::int32_t pid, const char* file) {
    // Relative, without a leading slash, so that openat and readlinkat resolve it against procFd_
    // and not against the real /proc.
    std::snprintf(buf, size, "%d/%s", static_cast<int>(pid), file);
}

// Offset 0 makes a descriptor that was read before start over instead of answering end of file.
// Only an interrupted call is tried again; other errors return -1 with errno set.
ssize_t preadRetry(int fd, char* buf, size_t size) {
    for (;;) {
        ssize_t n = ::pread(fd, buf, size, 0);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Reads every "cgroup.procs" below a cgroup folder.
void collectCgroupPids(const std::filesystem::path& folder, std::vector<std::int32_t>& pids,
                       int depth) {
    if (auto text = readFile(folder / "cgroup.procs", 1024 * 1024)) {
        size_t at = 0;
        while (at < text->size()) {
            size_t end = text->find('\n', at);
            // The last line may lack its line feed: in "12\n34" the second search finds nothing,
            // end becomes 5 and at becomes 6, which ends the loop.
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(at, end - at);
            if (auto pid = parseProcessID(line.c_str())) pids.push_back(*pid);
            at = end + 1;
        }
    }
    // The first folder has depth 0, so folders at depth 8 are still read but nothing below them.
    if (depth >= 8) return;
    for (const auto& name : listFolder(folder)) {
        // A cgroup can vanish between the listing and this check; with the error code that counts
        // as no folder instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_directory(folder / name, ec))
            collectCgroupPids(folder / name, pids, depth + 1);
    }
}

} // namespace

LinuxProcessSource::LinuxProcessSource(const std::filesystem::path& procRoot,
                                       const std::filesystem::path& cgroupRoot,
                                       std::size_t keptDescriptors)
    : cgroupRoot_(cgroupRoot), budget_(keptDescriptors) {
    procFd_.reset(::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without a boot time everything else still works, but startTime() has no answer.
    if (auto text = readFile(procRoot / "stat", 1024 * 1024)) bootTime_ = parseBootTime(*text);
    long tck = ::sysconf(_SC_CLK_TCK);
    // sysconf gives -1 when it cannot tell. The defaults then stay, and ticksPerSecond_ is a
    // divisor that must not become 0.
    if (tck > 0) ticksPerSecond_ = static_cast<std::uint64_t>(tck);
    long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize_ = static_cast<std::uint64_t>(page);
}

LinuxProcessSource::~LinuxProcessSource() {
    for (auto& [pid, kept] : kept_)
        release(kept);
}

std::vector<std::int32_t> LinuxProcessSource::pids() {
    std::vector<std::int32_t> pids = listProcessIDs(procFd_.get());

    // Marks and sweeps: if generation_ goes from 4 to 5, listed pids get 5, and an entry still at
    // 4 belongs to a process that has ended. An empty listing therefore drops every entry.
    if (!kept_.empty()) {
        ++generation_;
        for (std::int32_t pid : pids)
            if (auto it = kept_.find(pid); it != kept_.end()) it->second.listed = generation_;
        for (auto it = kept_.begin(); it != kept_.end();) {
            if (it->second.listed != generation_) {
                // Has to come before the erase, which would close the descriptors without lowering
                // held_ and so use up the budget for good.
                release(it->second);
                it = kept_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return pids;
}

std::optional<std::string> LinuxProcessSource::readWhole(std::int32_t pid, const char* file) const {
    if (!procFd_) return std::nullopt;
    char path[64];
    entryPath(path, sizeof path, pid, file);
    const UniqueFd fd(::openat(procFd_.get(), path, O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string out;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // A failure midway discards what was read, so callers get the whole text or nothing. An
        // empty file is not a failure and gives an empty string.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::optional<std::string> LinuxProcessSource::link(std::int32_t pid, const char* name) const {
    if (!procFd_) return std::nullopt;
    char path[64];
    entryPath(path, sizeof path, pid, name);
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlinkat(procFd_.get(), path, buf, PATH_MAX);
    if (n <= 0) return std::nullopt;
    // readlinkat adds no terminating zero, so the length has to come from n.
    std::string target(buf, static_cast<size_t>(n));
    // The kernel marks a file that was removed or replaced after it was opened.
    constexpr std::string_view deleted = " (deleted)";
    // "/usr/bin/tool (deleted)" becomes "/usr/bin/tool", so a program still running after an
    // update keeps its path.
    if (target.size() > deleted.size() && target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    return target;
}

// Pids are reused, so a pid names one process only together with its start ticks; unit() checks
// its cached leaders this way.
std::optional<std::uint64_t> LinuxProcessSource::startTicksOf(std::int32_t pid) const {
    auto text = readWhole(pid, "stat");
    if (!text) return std::nullopt;
    auto st = parseProcStat(*text);
    if (!st) return std::nullopt;
    return st->startTicks;
}

std::uint32_t LinuxProcessSource::ownerOf(std::int32_t pid) const {
    // "Uid:" of status is right even for processes that made themselves non-dumpable, whose
    // /proc entries the kernel hands to root.
    if (auto text = readWhole(pid, "status"))
        if (auto uid = parseStatusUid(*text)) return *uid;
    char path[32];
    std::snprintf(path, sizeof path, "%d", static_cast<int>(pid));
    struct stat st {};
    if (procFd_ && ::fstatat(procFd_.get(), path, &st, 0) == 0) return st.st_uid;
    // Reached when neither status nor the folder tells the owner; 0 is also root's id, so callers
    // cannot tell the two apart.
    return 0;
}

std::optional<Time> LinuxProcessSource::startTime(std::uint64_t ticks) const {
    if (!bootTime_) return std::nullopt;
    // Whole seconds and the remaining ticks are converted apart, because ticks times 1e9 would
    // overflow 64 bits after about six years of uptime at 100 ticks a second. 12345 ticks at that
    // rate give 123 s plus 45 ticks, or 450,000,000 ns.
    std::uint64_t nanos = ticks / ticksPerSecond_ * 1'000'000'000ULL +
                          ticks % ticksPerSecond_ * 1'000'000'000ULL / ticksPerSecond_;
    return Time{} + std::chrono::seconds(*bootTime_) +
           std::chrono::duration_cast<Time::duration>(std::chrono::nanoseconds(nanos));
}

std::optional<ProcessBasics> LinuxProcessSource::basics(std::int32_t pid) {
    auto text = readWhole(pid, "stat");
    if (!text) return std::nullopt;
    auto st = parseProcStat(*text);
    if (!st) return std::nullopt;
    return ProcessBasics{st->ppid, ownerOf(pid), std::move(st->name), startTime(st->startTicks)};
}

std::optional<ProcessCounters> LinuxProcessSource::counters(std::int32_t pid) {
    auto statText = readWhole(pid, "stat");
    auto statmText = readWhole(pid, "statm");
    // stat and statm are required, while io and status further down are optional: a process that
    // refuses them still gets its other counters.
    if (!statText || !statmText) return std::nullopt;
    auto st = parseProcStat(*statText);
    auto m = parseProcStatm(*statmText);
    if (!st || !m) return std::nullopt;
    ProcessCounters c;
    // 250 ticks at 100 a second are 2.5e9 ns.
    c.cpuNanos = static_cast<double>(st->userTicks + st->systemTicks) * 1e9 /
                 static_cast<double>(ticksPerSecond_);
    c.childCpuNanos =
        static_cast<double>(st->childTicks) * 1e9 / static_cast<double>(ticksPerSecond_);
    // Memory not shared with others: 3000 resident and 1200 shared pages of 4096 bytes give
    // 7,372,800 bytes. The comparison keeps the unsigned difference from wrapping when shared is
    // the larger.
    c.footprint =
        (m->residentPages > m->sharedPages ? m->residentPages - m->sharedPages : 0) * pageSize_;
    if (auto io = readWhole(pid, "io"))
        if (auto parsed = parseProcIo(*io)) {
            c.diskRead = parsed->readBytes;
            c.diskWrite = parsed->writeBytes;
        }
    if (auto status = readWhole(pid, "status"))
        c.peakFootprint = parseStatusPeak(*status).value_or(0);
    c.threads = st->threads;
    c.faults = st->minorFaults + st->majorFaults + st->childFaults;
    return c;
}

// Reads the file from its start into buf, through fd when that is open. Returns the byte count, or
// -1 with errno telling why, which callers use to tell an ended process from a refusal. Text
// beyond size is cut off, so buf must hold the whole record.
long LinuxProcessSource::readKept(std::int32_t pid, const char* file, UniqueFd& fd, char* buf,
                                  std::size_t size) {
    if (fd) {
        ssize_t n = preadRetry(fd.get(), buf, size);
        if (n >= 0) return n;
        // Closing may change errno, so it is saved first. The failed descriptor is given up here
        // but not replaced; the next call opens the file afresh.
        int error = errno;
        fd.reset();
        --held_;
        errno = error;
        return -1;
    }
    char path[64];
    entryPath(path, sizeof path, pid, file);
    UniqueFd opened(::openat(procFd_.get(), path, O_RDONLY | O_CLOEXEC));
    if (!opened) return -1;
    ssize_t n = preadRetry(opened.get(), buf, size);
    int error = errno;
    // Only a descriptor that has just delivered is kept, and only within the budget. With a budget
    // of 0 each read opens and closes its file.
    if (n >= 0 && held_ < budget_) {
        fd = std::move(opened);
        ++held_;
    } else {
        opened.reset();
    }
    errno = error;
    return n;
}

// Gives back the descriptors and their share of held_ but leaves owner, start ticks and refusals;
// read() resets those itself.
void LinuxProcessSource::release(Kept& kept) {
    for (UniqueFd* fd : {&kept.stat, &kept.statm, &kept.io, &kept.schedstat}) {
        if (*fd) {
            fd->reset();
            --held_;
        }
    }
}

// Fills in what stat alone can tell; footprint and disk counts are left to readMemoryAndDisk(), so
// a sample can skip their cost.
std::optional<ProcessReading> LinuxProcessSource::readWith(std::int32_t pid, Kept& kept) {
    // One read fills the buffer (stat is below 1 KiB); a second read to see the end would make
    // the kernel produce the text again.
    char buf[1024];
    long n = readKept(pid, "stat", kept.stat, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    auto st = parseProcStat(std::string_view(buf, static_cast<size_t>(n)));
    if (!st) return std::nullopt;
    // Where stat is opened anew on each call, the pid may name another process than last time.
    // Different start ticks show it, and owner and refusals are then learned again. The stat
    // descriptor stays, as it has just delivered the new record.
    if (!kept.known || kept.startTicks != st->startTicks) {
        // First sight of this process. Descriptors of an earlier process under the same pid
        // cannot be left, but drop any all the same: they would read the wrong process.
        for (UniqueFd* fd : {&kept.statm, &kept.io, &kept.schedstat}) {
            if (*fd) {
                fd->reset();
                --held_;
            }
        }
        kept.uid = ownerOf(pid);
        kept.startTicks = st->startTicks;
        kept.ioRefused = false;
        kept.runTimeRefused = false;
        kept.known = true;
    }

    ProcessReading reading;
    ProcessCounters& c = reading.counters.emplace();
    c.cpuNanos = static_cast<double>(st->userTicks + st->systemTicks) * 1e9 /
                 static_cast<double>(ticksPerSecond_);
    c.childCpuNanos =
        static_cast<double>(st->childTicks) * 1e9 / static_cast<double>(ticksPerSecond_);
    c.faults = st->minorFaults + st->majorFaults + st->childFaults;
    c.threads = st->threads;
    reading.basics.ppid = st->ppid;
    reading.basics.uid = kept.uid;
    reading.basics.name = std::move(st->name);
    reading.basics.started = startTime(st->startTicks);
    return reading;
}

std::optional<ProcessReading> LinuxProcessSource::read(std::int32_t pid) {
    if (!procFd_) return std::nullopt;
    auto [it, added] = kept_.try_emplace(pid);
    it->second.listed = generation_;
    if (auto reading = readWith(pid, it->second)) return reading;
    // A kept descriptor answers an error once its process is gone; the pid may already name
    // a new process, so look once more through fresh descriptors.
    bool hadKept =
        it->second.stat || it->second.statm || it->second.io || it->second.schedstat || !added;
    // Overwriting the entry without this would close its descriptors behind the back of held_.
    release(it->second);
    it->second = Kept{};
    it->second.listed = generation_;
    // A new entry that held no descriptor has already been read through a fresh one, so its
    // failure is final.
    if (hadKept)
        if (auto reading = readWith(pid, it->second)) return reading;
    // A pid that cannot be read leaves no entry behind, so the other per-sample reads refuse it
    // until read() succeeds again.
    release(it->second);
    kept_.erase(it);
    return std::nullopt;
}

// Needs an earlier successful read() of the pid. When it returns false, c may already hold a new
// footprint and zeroed disk counts, so the values are not to be used.
bool LinuxProcessSource::readMemoryAndDisk(std::int32_t pid, ProcessCounters& c) {
    auto it = kept_.find(pid);
    if (!procFd_ || it == kept_.end() || !it->second.known) return false;
    Kept& kept = it->second;
    char buf[512]; // statm is one short line, io seven
    long n = readKept(pid, "statm", kept.statm, buf, sizeof buf);
    if (n < 0) return false;
    auto m = parseProcStatm(std::string_view(buf, static_cast<size_t>(n)));
    if (!m) return false;
    c.footprint =
        (m->residentPages > m->sharedPages ? m->residentPages - m->sharedPages : 0) * pageSize_;
    // A refused or unparsable io thus reads as 0 and not as whatever the caller's counters held
    // before.
    c.diskRead = 0;
    c.diskWrite = 0;
    if (!kept.ioRefused) {
        n = readKept(pid, "io", kept.io, buf, sizeof buf);
        if (n < 0) {
            // Other users' processes (and kernels without I/O accounting) refuse it: don't
            // ask again. A process that is gone answers ESRCH and is read no further.
            if (errno == ESRCH) return false;
            kept.ioRefused = true;
        } else if (auto io = parseProcIo(std::string_view(buf, static_cast<size_t>(n)))) {
            c.diskRead = io->readBytes;
            c.diskWrite = io->writeBytes;
        }
    }
    return true;
}

std::optional<ProcessRunTime> LinuxProcessSource::readRunTime(std::int32_t pid) {
    auto it = kept_.find(pid);
    if (!procFd_ || it == kept_.end() || !it->second.known) return std::nullopt;
    Kept& kept = it->second;
    kept.listed = generation_;
    // The refusal lasts as long as the process: readWith() clears it once the start ticks differ.
    if (kept.runTimeRefused) return std::nullopt;
    char buf[128];
    long n = readKept(pid, "schedstat", kept.schedstat, buf, sizeof buf);
    if (n < 0) {
        // A kernel built without scheduler statistics has no such file: don't ask again.
        if (errno != ESRCH) kept.runTimeRefused = true;
        return std::nullopt;
    }
    auto st = parseProcSchedstat(std::string_view(buf, static_cast<size_t>(n)));
    if (!st) return std::nullopt;
    return ProcessRunTime{st->runNanos, st->timesRun};
}

// Kernel threads have no executable, and other users' processes may refuse the link; both give no
// path.
std::optional<std::string> LinuxProcessSource::executablePath(std::int32_t pid) {
    return link(pid, "exe");
}

std::optional<std::string> LinuxProcessSource::workingFolder(std::int32_t pid) {
    return link(pid, "cwd");
}

// The arguments stay as the kernel joins them, separated by zero bytes. A kernel thread gives an
// empty string, not an absent one.
std::optional<std::string> LinuxProcessSource::commandLine(std::int32_t pid) {
    return readWhole(pid, "cmdline");
}

std::optional<ProcessUnit> LinuxProcessSource::unit(std::int32_t pid) {
    auto text = readWhole(pid, "cgroup");
    if (!text) return std::nullopt;
    auto unit = unitCgroup(*text);
    if (!unit) return std::nullopt;
    ProcessUnit result;
    result.kind = unit->kind;
    // "/user.slice/app-x.scope" gives "app-x.scope". Without a slash rfind returns npos, and npos
    // + 1 wraps to 0, which keeps the whole path.
    result.name = unit->path.substr(unit->path.rfind('/') + 1);
    // The unit's own ids go before those of its slices, so a caller that tries them in order meets
    // the closest match first.
    if (unit->kind == ProcessUnit::Kind::app) result.appIds = appIdsOfUnit(result.name);
    for (auto& id : unit->sliceAppIds)
        result.appIds.push_back(std::move(id));
    // Only apps and services are grouped by their first process; a session or a terminal's
    // tab is not, and a scope can hold a whole desktop session.
    if (unit->kind != ProcessUnit::Kind::app && unit->kind != ProcessUnit::Kind::service)
        return result;

    std::error_code ec;
    std::filesystem::path folder;
    if (unit->unified) {
        // The leading slash is cut because appending an absolute path would replace cgroupRoot_
        // altogether.
        folder = cgroupRoot_ / unit->path.substr(1);
        // Hybrid machines mount the unified hierarchy below the legacy ones.
        if (!std::filesystem::is_directory(folder, ec))
            folder = cgroupRoot_ / "unified" / unit->path.substr(1);
    } else {
        folder = cgroupRoot_ / "systemd" / unit->path.substr(1);
    }

    // Held through the scan below as well, so a second thread asking about the same unit waits and
    // then finds the leader in the cache.
    std::lock_guard lock(leadersMutex_);
    auto cached = leaders_.find(folder.string());
    // An ended leader has no start ticks and a reused pid has different ones, so either way the
    // comparison fails and the unit is scanned again.
    if (cached != leaders_.end() && startTicksOf(cached->second.pid) == cached->second.startTicks) {
        result.leader = cached->second.pid;
        return result;
    }
    // The unit's first process is the one the launcher (or the service manager) started: the
    // earliest start, the lowest pid among equals.
    std::vector<std::int32_t> members;
    collectCgroupPids(folder, members, 0);
    std::optional<Leader> best;
    for (std::int32_t member : members) {
        auto start = startTicksOf(member);
        // The process ended after its pid was collected.
        if (!start) continue;
        // Of pid 40 and pid 12 that both started at tick 500 and pid 9 at tick 700, pid 12 is
        // chosen.
        if (!best || *start < best->startTicks ||
            (*start == best->startTicks && member < best->pid))
            best = Leader{member, *start};
    }
    if (best) {
        leaders_[folder.string()] = *best;
        result.leader = best->pid;
    } else {
        // Nothing readable is left in the unit, so a stale leader must not stay under its folder.
        leaders_.erase(folder.string());
    }
    return result;
}

// This clock goes on counting while the machine sleeps and starts at boot, as the start ticks in
// stat do, so the two can be compared.
std::uint64_t LinuxProcessSource::clockNanos() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::size_t raiseDescriptorLimit(std::size_t wanted) {
    rlimit limit{};
    // 0 means the limit is unknown, not that no descriptor may be opened.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    rlim_t target = static_cast<rlim_t>(wanted);
    // With 4096 wanted, a soft limit of 1024 and a hard one of 2048, the target is 2048, since an
    // ordinary process may not go past the hard limit.
    if (limit.rlim_max != RLIM_INFINITY) target = std::min(target, limit.rlim_max);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < target) {
        rlimit raised = limit;
        raised.rlim_cur = target;
        // If the kernel refuses, limit keeps the old values and the result reports what is really
        // in force.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // RLIM_INFINITY is a marker and no usable count, so an unlimited process is told it can have
    // what it wanted.
    if (limit.rlim_cur == RLIM_INFINITY) return wanted;
    return static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace vellicor
