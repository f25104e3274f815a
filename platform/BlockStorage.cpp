/*
 * Turns the kernel's disk and mount tables into byte counters for drives and capacity records for
 * volumes. driveCounters parses proc/diskstats and keeps the disks isPhysicalDisk accepts.
 * mountedVolumes parses proc/self/mountinfo, drops pseudo, hidden and repeated mounts, then asks
 * statvfs for sizes and sysfs for the kind of device. Both read below root_; an absent result
 * means the table itself could not be read, an empty list that nothing in it qualified.
 */
#include "platform/BlockStorage.h"

#include "model/Text.h"
#include "model/TextFields.h"
#include "platform/FileSystem.h"

#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vellicor {

namespace {

// mountinfo writes blanks and backslashes in paths as three octal digits: "\040" is 0*64 + 4*8 + 0
// = 32, a space. The single pass never decodes its own output, so "\134040" becomes the four
// characters "\040".
std::string decodeOctal(std::string_view s) {
    auto isOct = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && isOct(s[i + 1]) && isOct(s[i + 2]) &&
            isOct(s[i + 3])) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

std::string baseName(std::string_view link) {
    while (!link.empty() && link.back() == '/')
        link.remove_suffix(1);
    auto slash = link.rfind('/');
    return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

} // namespace

std::vector<DiskstatsLine> parseDiskstats(std::string_view text) {
    std::vector<DiskstatsLine> lines;
    for (std::string_view line : splitLines(text)) {
        auto w = splitWords(line);
        // major minor name reads merged sectors-read ms writes merged sectors-written ...
        if (w.size() < 10) continue;
        auto read = parseUnsigned(w[5]);
        auto written = parseUnsigned(w[9]);
        if (!read || !written) continue;
        lines.push_back({std::string(w[2]), *read, *written});
    }
    return lines;
}

std::vector<MountEntry> parseMountinfo(std::string_view text) {
    std::vector<MountEntry> entries;
    for (std::string_view line : splitLines(text)) {
        auto w = splitWords(line);
        if (w.size() < 7) continue;
        // A varying number of optional fields starts at word 6 and ends at a lone "-". In "36 35
        // 98:0 /a /b rw master:1 - ext4 /dev/sda1 rw" dash becomes 7, so the type is word 8 and
        // the source word 9.
        size_t dash = 6;
        while (dash < w.size() && w[dash] != "-")
            ++dash;
        if (dash + 2 >= w.size()) continue;
        auto colon = w[2].find(':');
        if (colon == std::string_view::npos) continue;
        auto major = parseUnsigned(w[2].substr(0, colon));
        auto minor = parseUnsigned(w[2].substr(colon + 1));
        if (!major || !minor) continue;
        MountEntry e;
        e.major = static_cast<unsigned>(*major);
        e.minor = static_cast<unsigned>(*minor);
        // Decoding waits until the words are split, or a space in a path would cut it in two.
        e.root = decodeOctal(w[3]);
        e.mountPoint = decodeOctal(w[4]);
        e.fsType = std::string(w[dash + 1]);
        e.source = decodeOctal(w[dash + 2]);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool isPseudoFileSystem(std::string_view fsType) {
    static const std::set<std::string_view> pseudo = {
        "autofs",     "binfmt_misc", "bpf",         "cgroup",
        "cgroup2",    "configfs",    "debugfs",     "devpts",
        "devtmpfs",   "efivarfs",    "fusectl",     "hugetlbfs",
        "mqueue",     "nsfs",        "overlay",     "proc",
        "pstore",     "ramfs",       "rpc_pipefs",  "securityfs",
        "selinuxfs",  "squashfs",    "sysfs",       "tmpfs",
        "tracefs",    "nfsd",        "fuse.portal", "fuse.gvfsd-fuse",
        "fuse.lxcfs", "zonefs"};
    // Whole names must match: "fuse.portal" is pseudo, "fuse.sshfs" is not.
    return pseudo.contains(fsType);
}

bool isHiddenMountPoint(std::string_view p) {
    // The slash test matches whole components: "/dev/shm" lies under "/dev", "/devices" does not.
    auto under = [&](std::string_view tree) {
        return p == tree ||
               (p.starts_with(tree) && p.size() > tree.size() && p[tree.size()] == '/');
    };
    // Has to come before the loop, whose "/run" would match these mounts too.
    if (under("/run/media")) return false;
    for (std::string_view tree :
         {"/proc", "/sys", "/dev", "/run", "/boot", "/efi", "/snap", "/var/snap", "/var/lib/docker",
          "/var/lib/containers", "/var/lib/snapd"}) {
        if (under(tree)) return true;
    }
    return false;
}

// Undoes the escapes in by-label link names: "\x20" is 2*16 + 0 = 32, a space. Escapes with bad
// hex digits stay as they are. sanitizeUtf8 runs last, since one character may be spread over
// several escapes.
std::string decodeLabel(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            auto hex = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            int hi = hex(name[i + 2]), lo = hex(name[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 3;
                continue;
            }
        }
        out += name[i];
    }
    return sanitizeUtf8(out);
}

LinuxBlockStorage::LinuxBlockStorage(std::filesystem::path root) : root_(std::move(root)) {}

bool LinuxBlockStorage::isPhysicalDisk(const std::string& name) {
    auto it = physical_.find(name);
    if (it != physical_.end()) return it->second;
    // /sys/block lists whole disks only (no partitions); loop, zram, device-mapper and md
    // devices live under /sys/devices/virtual and would count the same bytes twice.
    auto link = readLink(root_ / "sys/block" / name);
    // A partition has no link here and so counts as not physical, which keeps its bytes from being
    // added to its disk's. The answer for a name, yes or no, is remembered.
    bool physical = link && link->find("devices/virtual/") == std::string::npos;
    physical_[name] = physical;
    return physical;
}

std::optional<std::vector<DriveCounters>> LinuxBlockStorage::driveCounters() {
    auto text = readFile(root_ / "proc/diskstats", 1 << 20);
    if (!text) return std::nullopt;
    std::vector<DriveCounters> drives;
    for (auto& line : parseDiskstats(*text)) {
        if (!isPhysicalDisk(line.name)) continue;
        // diskstats counts units of 512 bytes whatever the drive's own sector size: 2048 sectors
        // are 1048576 bytes.
        drives.push_back({line.name, line.sectorsRead * 512, line.sectorsWritten * 512});
    }
    return drives;
}

std::optional<std::vector<std::optional<VolumeResources>>> LinuxBlockStorage::mountedVolumes() {
    auto text = readFile(root_ / "proc/self/mountinfo", 4 << 20);
    if (!text) return std::nullopt;

    std::map<std::string, std::string> labels; // device name -> label
    const auto byLabel = root_ / "dev/disk/by-label";
    for (const auto& entry : listFolder(byLabel)) {
        // A link to "../../sda1" is stored under "sda1", the name the sysfs link yields below.
        if (auto target = readLink(byLabel / entry)) labels[baseName(*target)] = decodeLabel(entry);
    }

    std::vector<std::optional<VolumeResources>> volumes;
    std::set<std::pair<unsigned, unsigned>> seen;
    for (const auto& m : parseMountinfo(*text)) {
        // Filtering comes before the device number is recorded, so a hidden mount can't use up the
        // number of a file system also mounted in view.
        if (isPseudoFileSystem(m.fsType) || isHiddenMountPoint(m.mountPoint)) continue;
        // A file system mounted again elsewhere (bind mounts, btrfs subvolumes) is one volume.
        if (!seen.insert({m.major, m.minor}).second) continue;

        // relative_path drops the leading slash; joining an absolute path would replace root_
        // instead of extending it.
        const auto where = root_ / std::filesystem::path(m.mountPoint).relative_path();
        struct stat st {};
        // Files bound into place (a container's /etc/hosts) are not volumes.
        if (::stat(where.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) continue;

        struct statvfs vfs {};
        if (::statvfs(where.c_str(), &vfs) != 0) {
            // The empty slot tells the caller that a volume is mounted but could not be measured.
            volumes.emplace_back(std::nullopt);
            continue;
        }
        VolumeResources v;
        v.path = sanitizeUtf8(m.mountPoint);
        v.lastPathComponent = sanitizeUtf8(lastPathComponent(m.mountPoint));
        // Block counts are in units of f_frsize, not f_bsize. f_bavail, used for the available
        // space, leaves out blocks reserved for root.
        v.totalCapacity = static_cast<std::int64_t>(vfs.f_blocks * vfs.f_frsize);
        v.availableCapacityForImportantUsage =
            static_cast<std::int64_t>(vfs.f_bavail * vfs.f_frsize);
        v.availableCapacity = v.availableCapacityForImportantUsage;

        bool removable = false, usb = false, blockBacked = false;
        // Major 0 has no block device behind it, as with network file systems; such volumes get no
        // label and are not called internal.
        if (m.major != 0) {
            const auto dev =
                root_ / "sys/dev/block" / (std::to_string(m.major) + ":" + std::to_string(m.minor));
            if (auto link = readLink(dev)) {
                blockBacked = true;
                std::string deviceName = baseName(*link);
                if (auto label = labels.find(deviceName); label != labels.end())
                    v.name = label->second;
                usb = link->find("/usb") != std::string::npos;
                // A partition's removable flag sits on its whole disk, one folder up.
                auto flag = readFirstLine(dev / "removable");
                // The kernel resolves ".." after following dev's link, which leads to the disk's
                // folder; simplifying the path as text would end in sys/dev/block.
                if (!flag) flag = readFirstLine(dev / ".." / "removable");
                removable = flag && trim(*flag) == "1";
            }
        }
        v.isRemovable = removable || usb;
        v.isEjectable = removable || usb;
        v.isInternal = blockBacked && !removable && !usb;
        volumes.emplace_back(std::move(v));
    }
    return volumes;
}

} // namespace vellicor
