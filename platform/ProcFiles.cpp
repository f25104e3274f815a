/*
 * Turns the text of /proc files into numbers, names and systemd units. The functions open no files
 * and share no state: text comes in, and a result or nothing comes out. The numeric parsers cut
 * out fields or a keyed line and convert them strictly, so one bad field that they need voids the
 * whole result. The cgroup part walks a process's cgroup path to find the unit it belongs to, and
 * uses the unit-name parser to pass on the app ids of an enclosing slice.
 */
#include "platform/ProcFiles.h"

#include <charconv>
#include <cstring>

namespace vellicor {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits on runs of blanks, into at most `count` fields; returns how many were found.
template <size_t N> size_t splitFields(std::string_view text, std::string_view (&out)[N]) {
    size_t n = 0;
    size_t i = 0;
    // Stops once the array is full, so a result of N means at least N fields; further ones go
    // unnoticed.
    while (n < N) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        // The fields are views into the caller's text and must not outlive it.
        out[n++] = text.substr(start, i - start);
    }
    return n;
}

// The whole field must be a number that fits T: "12kB", a blank-padded number and an overflowing
// one fail, and so does "-1" for an unsigned T.
template <class T> bool toNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The value after "Key:" on the line that starts with it.
std::optional<std::string_view> lineValue(std::string_view text, std::string_view key) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // The size test keeps the index of the colon in range. Matching at the line's start keeps
        // "write_bytes" from finding "cancelled_write_bytes:", and the colon rules out longer keys
        // with the same beginning.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':')
            return line.substr(key.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Without the size test the unsigned subtraction would wrap for a text shorter than the suffix.
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The component of a cgroup path that names a desktop app unit.
bool isDesktopUnit(std::string_view name) {
    return (startsWith(name, "app-") && (endsWith(name, ".scope") || endsWith(name, ".service"))) ||
           (startsWith(name, "snap.") && endsWith(name, ".scope"));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// systemd writes characters outside its unit-name alphabet (and "-" inside a part) as "\xNN".
std::string unescapeUnitPart(std::string_view part) {
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
        // The bound i + 3 makes sure both digits are there. "a\x2db" becomes "a-b": 2 * 16 + 13 is
        // 45, the dash. A malformed escape is copied as it stands.
        if (part[i] == '\\' && i + 3 < part.size() && part[i + 1] == 'x' &&
            hexValue(part[i + 2]) >= 0 && hexValue(part[i + 3]) >= 0) {
            out += static_cast<char>(hexValue(part[i + 2]) * 16 + hexValue(part[i + 3]));
            i += 3;
        } else {
            out += part[i];
        }
    }
    return out;
}

// Accepts the 8-4-4-4-12 form, with hexadecimal digits in either case.
bool isUuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : hexValue(s[i]) < 0) return false;
    }
    return true;
}

} // namespace

// A process name may itself hold blanks and parentheses, so it runs from the first "(" to the last
// ")": "42 (a) b) S 1 ..." gives the name "a) b" and the state S. Splitting the line from its
// start would shift every later field.
std::optional<ProcStat> parseProcStat(std::string_view text) {
    size_t open = text.find('(');
    // memrchr is vectorised; a byte loop from the end costs more than the rest of the parse.
    const void* last = text.empty() ? nullptr : ::memrchr(text.data(), ')', text.size());
    if (open == std::string_view::npos || !last) return std::nullopt;
    size_t close = size_t(static_cast<const char*>(last) - text.data());
    if (close < open) return std::nullopt;
    ProcStat st;
    st.name = std::string(text.substr(open + 1, close - open - 1));
    // Read on every sample for every process: the fields after the name are split with memchr
    // on the single blanks the kernel writes between them.
    std::string_view f[20];
    // f[0] is the state, field 3 in the numbering of proc(5), so f[i] is field i + 3: f[11] is
    // field 14, the user ticks, and f[19] is field 22, the start time.
    size_t n = 0;
    const char* p = text.data() + close + 1;
    const char* end = text.data() + text.size();
    while (n < 20 && p < end) {
        if (isSpace(*p)) {
            ++p;
            continue;
        }
        const char* blank = static_cast<const char*>(std::memchr(p, ' ', size_t(end - p)));
        const char* stop = blank ? blank : end;
        std::string_view field(p, size_t(stop - p));
        // Only a blank ends a field here, so the last one on the line can carry the newline, which
        // toNumber would refuse.
        while (!field.empty() && isSpace(field.back()))
            field.remove_suffix(1);
        f[n++] = field;
        p = stop;
    }
    if (n < 20 || f[0].size() != 1) return std::nullopt;
    st.state = f[0][0];
    std::uint64_t childMinor = 0, childMajor = 0, childUser = 0, childSystem = 0;
    if (!toNumber(f[1], st.ppid) || !toNumber(f[7], st.minorFaults) ||
        !toNumber(f[8], childMinor) || !toNumber(f[9], st.majorFaults) ||
        !toNumber(f[10], childMajor) || !toNumber(f[11], st.userTicks) ||
        !toNumber(f[12], st.systemTicks) || !toNumber(f[13], childUser) ||
        !toNumber(f[14], childSystem) || !toNumber(f[17], st.threads) ||
        !toNumber(f[19], st.startTicks))
        return std::nullopt;
    // Minor and major faults of the children are merged, as are their user and system ticks below,
    // while the process's own stay apart.
    st.childFaults = childMinor + childMajor;
    st.childTicks = childUser + childSystem;
    return st;
}

// The first field, the total program size, is skipped. The counts are in pages, so a caller needs
// the page size to get bytes.
std::optional<ProcStatm> parseProcStatm(std::string_view text) {
    std::string_view f[3];
    if (splitFields(text, f) < 3) return std::nullopt;
    ProcStatm m;
    if (!toNumber(f[1], m.residentPages) || !toNumber(f[2], m.sharedPages)) return std::nullopt;
    return m;
}

// The middle field, the time spent waiting to run, is passed over.
std::optional<ProcSchedstat> parseProcSchedstat(std::string_view text) {
    std::string_view f[3];
    if (splitFields(text, f) < 3) return std::nullopt;
    ProcSchedstat st;
    if (!toNumber(f[0], st.runNanos) || !toNumber(f[2], st.timesRun)) return std::nullopt;
    return st;
}

// Takes the bytes that reached storage, not rchar and wchar, which also count reads and writes
// served by the page cache. Both values are needed: one alone gives nothing.
std::optional<ProcIo> parseProcIo(std::string_view text) {
    auto number = [&](std::string_view key) -> std::optional<std::uint64_t> {
        auto value = lineValue(text, key);
        if (!value) return std::nullopt;
        std::string_view f[1];
        std::uint64_t n = 0;
        if (splitFields(*value, f) < 1 || !toNumber(f[0], n)) return std::nullopt;
        return n;
    };
    auto read = number("read_bytes");
    auto write = number("write_bytes");
    if (!read || !write) return std::nullopt;
    return ProcIo{*read, *write};
}

// The line lists the real, effective, saved and file system ids, and the second is taken: "Uid:
// 1000 0 0 0" gives 0.
std::optional<std::uint32_t> parseStatusUid(std::string_view text) {
    auto value = lineValue(text, "Uid");
    if (!value) return std::nullopt;
    std::string_view f[2];
    std::uint32_t uid = 0;
    if (splitFields(*value, f) < 2 || !toNumber(f[1], uid)) return std::nullopt;
    return uid;
}

// The kernel's "kB" here means 1024 bytes, so "2048 kB" gives 2097152. Kernel threads have no such
// line and give nothing.
std::optional<std::uint64_t> parseStatusPeak(std::string_view text) {
    auto value = lineValue(text, "VmHWM");
    if (!value) return std::nullopt;
    std::string_view f[2];
    std::uint64_t kib = 0;
    if (splitFields(*value, f) < 2 || f[1] != "kB" || !toNumber(f[0], kib)) return std::nullopt;
    return kib * 1024;
}

std::optional<std::int64_t> parseBootTime(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        std::string_view f[2];
        std::int64_t seconds = 0;
        // The key has to be the entire first field, and a btime line with an unreadable number
        // does not end the search.
        if (splitFields(line, f) == 2 && f[0] == "btime" && toNumber(f[1], seconds)) return seconds;
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<UnitCgroup> unitCgroup(std::string_view text) {
    // The unified hierarchy ("0::") holds the systemd units; on hybrid machines the named
    // systemd hierarchy holds them too, and is the only one that does on legacy ones.
    std::optional<std::string_view> unified, named;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Both branches cut the line down to the path with its leading slash. The markers are 3
        // and 14 characters long: "1:name=systemd:/init.scope" leaves "/init.scope".
        if (startsWith(line, "0::"))
            unified = line.substr(3);
        else if (size_t c = line.find(":name=systemd:"); c != std::string_view::npos)
            named = line.substr(c + 14);
        at = end + 1;
    }
    auto unitIn = [](std::string_view path) -> std::optional<UnitCgroup> {
        std::optional<UnitCgroup> innermost;
        std::vector<std::string> sliceIds;
        size_t from = 0;
        while (from < path.size()) {
            size_t end = path.find('/', from + 1);
            if (end == std::string_view::npos) end = path.size();
            // At each step from stands on the slash before the component, so the path has to begin
            // with one.
            std::string_view name = path.substr(from + 1, end - from - 1);
            // The outermost app unit: sub-groups a unit makes for itself stay in it.
            if (isDesktopUnit(name))
                return UnitCgroup{std::string(path.substr(0, end)), ProcessUnit::Kind::app, true,
                                  std::move(sliceIds)};
            if (endsWith(name, ".slice")) {
                // Only a slice that yields ids replaces those found further up; a plain one such
                // as "app.slice" leaves them alone.
                if (auto ids = appIdsOfUnit(name); !ids.empty()) sliceIds = std::move(ids);
            } else if (endsWith(name, ".service") || endsWith(name, ".scope")) {
                ProcessUnit::Kind kind = name == "init.scope"         ? ProcessUnit::Kind::manager
                                         : endsWith(name, ".service") ? ProcessUnit::Kind::service
                                                                      : ProcessUnit::Kind::scope;
                // The ids are copied, not moved, because a unit further down may still need them.
                innermost = UnitCgroup{std::string(path.substr(0, end)), kind, true, sliceIds};
            }
            from = end;
        }
        return innermost;
    };
    // The named hierarchy is consulted only when the unified one is absent or holds no unit.
    if (unified)
        if (auto unit = unitIn(*unified)) return unit;
    if (named)
        if (auto unit = unitIn(*named)) {
            // Tells the caller that the path belongs to the named hierarchy; unitIn itself marks
            // each unit as unified.
            unit->unified = false;
            return unit;
        }
    return std::nullopt;
}

// Gives candidate ids, not a verdict, since a launcher's name or a random suffix looks like any
// other part: "app-gnome-org.gnome.Maps-1234.scope" gives "gnome", "org.gnome.Maps" and "1234". A
// name of another shape gives an empty list.
std::vector<std::string> appIdsOfUnit(std::string_view name) {
    std::vector<std::string> ids;
    if (startsWith(name, "snap.") && endsWith(name, ".scope")) {
        std::string_view body = name.substr(5, name.size() - 5 - 6);
        // A trailing UUID takes 36 characters plus its separator, and more than 37 are required so
        // that something is left before it. "firefox.firefox-" followed by a UUID is cut to
        // "firefox.firefox", which becomes "firefox_firefox" below.
        if (body.size() > 37 && isUuid(body.substr(body.size() - 36)) &&
            (body[body.size() - 37] == '-' || body[body.size() - 37] == '.'))
            body = body.substr(0, body.size() - 37);
        size_t dot = body.find('.');
        // Both sides of the first dot must hold something; further dots stay in the second half.
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == body.size()) return ids;
        ids.push_back(std::string(body.substr(0, dot)) + "_" + std::string(body.substr(dot + 1)));
        return ids;
    }
    if (!startsWith(name, "app-")) return ids;
    std::string_view body = name.substr(4);
    if (endsWith(body, ".slice")) {
        body.remove_suffix(6);
        // Dashes in a slice's name express nesting, so the body is not split. Only one with a dot
        // is taken for an app id: "app-org.kde.kate.slice" gives "org.kde.kate", "app-foo.slice"
        // nothing.
        if (body.find('.') != std::string_view::npos) ids.push_back(unescapeUnitPart(body));
        return ids;
    }
    if (endsWith(body, ".scope"))
        body.remove_suffix(6);
    else if (endsWith(body, ".service")) {
        body.remove_suffix(8);
        // Drops the instance: "org.gnome.Maps@7" becomes "org.gnome.Maps". Without an "@" find
        // gives npos and the body stays whole.
        body = body.substr(0, body.find('@'));
    } else
        return ids;
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('-', at);
        if (end == std::string_view::npos) end = body.size();
        // The split comes before the unescaping, because a dash that belongs to an id is written
        // "\x2d" and would otherwise break it apart. Empty parts, as from a doubled dash, are
        // skipped.
        if (end > at) ids.push_back(unescapeUnitPart(body.substr(at, end - at)));
        at = end + 1;
    }
    return ids;
}

} // namespace vellicor
