/*
 * Builds a table of four-character controller keys from sysfs files and answers 80-byte requests
 * out of it. openSMCTransport picks the source, and applesmcKeys or hwmonKeys gathers the keys
 * through a KeyList, which keeps names unique and numbers the fans. Each sensor key carries a
 * function that opens its file when called, so values are current while the set of keys stays as
 * it was found at opening. SMCKeyTable puts the key and fan counts in front, and its call method
 * decodes a request, finds the key and encodes the response.
 */
#include "platform/SMCTransport.h"

#include "platform/FileSystem.h"
#include "platform/ProcessorCounters.h"
#include "platform/TextFields.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

// The result for an index past the end or a key the table does not have.
constexpr std::uint8_t kKeyNotFound = 0x84;
// The result for a key that exists but gave no value just now, and for a command the table does
// not handle.
constexpr std::uint8_t kRefused = 0x85;

// This is the size reported to clients, so it must agree with the bytes a key's read function
// returns: 4 from smcFloat and smcUInt32, 1 from smcUInt8. A new type with another size needs its
// own line, as unlisted ones count as 4.
std::size_t sizeOfType(std::string_view type) {
    if (type == "ui8 ") return 1;
    if (type == "ui16" || type == "sp78" || type == "fpe2") return 2;
    return 4; // "flt ", "ui32"
}

// A sysfs value in thousandths ("45000" millidegrees) or plain ("1200" rpm), as "flt ".
std::function<std::optional<std::vector<std::uint8_t>>()> sysfsFloat(fs::path file, double scale) {
    // The function owns its copy of the path, as it outlives this call. A file that is gone or
    // holds no number gives no value for that read only; the next call tries again.
    return [file = std::move(file), scale]() -> std::optional<std::vector<std::uint8_t>> {
        auto line = readFirstLine(file);
        if (!line) return std::nullopt;
        auto v = parseSigned(trim(*line));
        if (!v) return std::nullopt;
        return smcFloat(double(*v) * scale);
    };
}

// With the error code, a path that cannot be examined counts as not there instead of throwing.
bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// An empty line gives an empty string; absent means that no line could be read.
std::optional<std::string> attribute(const fs::path& file) {
    auto line = readFirstLine(file);
    if (!line) return std::nullopt;
    return std::string(trim(*line));
}

// The numbers N of "<prefix>N<suffix>" files in a folder, ascending.
std::vector<unsigned> numbered(const fs::path& folder, std::string_view prefix,
                               std::string_view suffix) {
    std::vector<unsigned> out;
    for (const auto& name : listFolder(folder)) {
        // "temp12_input" has 4 characters of prefix and 6 of suffix, leaving "12". The length
        // check drops names with nothing between the two and keeps the subtraction below from
        // wrapping around.
        std::string_view n = name;
        if (!n.starts_with(prefix) || !n.ends_with(suffix) ||
            n.size() <= prefix.size() + suffix.size())
            continue;
        auto number =
            parseUnsigned(n.substr(prefix.size(), n.size() - prefix.size() - suffix.size()));
        if (number) out.push_back(static_cast<unsigned>(*number));
    }
    // Sorted as numbers, so that 2 comes before 10 whatever order the folder lists them in.
    std::sort(out.begin(), out.end());
    return out;
}

// Fills a two-letter prefix up to a four-character key: 4 gives "04", as in "Tp04". The caller
// keeps n below 100.
std::string twoDigits(unsigned n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// Keys stay in the order they were added, which becomes their index order in the table.
class KeyList {
public:
    void add(std::string name, std::string type,
             std::function<std::optional<std::vector<std::uint8_t>>()> read) {
        // A key code holds exactly four characters, so other lengths are turned away. On a
        // repeated name the earlier sensor wins, which makes the order of the calls matter.
        if (name.size() != 4 || !names_.insert(name).second) return; // the first one stays
        keys.push_back({std::move(name), std::move(type), std::move(read)});
    }
    void addFan(const fs::path& folder, unsigned n) {
        // The number in the key is a running count from 0 over all folders, not the driver's n: a
        // first chip with fan1 and fan2 gives F0 and F1, and fan1 of the next chip becomes F2.
        auto i = std::to_string(fans++);
        // Fan keys are cut to four characters, as the sensor collector asks for them.
        add(("F" + i + "Ac").substr(0, 4), "flt ",
            sysfsFloat(folder / ("fan" + std::to_string(n) + "_input"), 1));
        // The lowest and highest speed get a key only if the driver has the file. The current
        // speed needs no check, since callers find n by its "_input" file.
        if (present(folder / ("fan" + std::to_string(n) + "_min")))
            add(("F" + i + "Mn").substr(0, 4), "flt ",
                sysfsFloat(folder / ("fan" + std::to_string(n) + "_min"), 1));
        if (present(folder / ("fan" + std::to_string(n) + "_max")))
            add(("F" + i + "Mx").substr(0, 4), "flt ",
                sysfsFloat(folder / ("fan" + std::to_string(n) + "_max"), 1));
    }
    std::vector<SMCKey> keys;
    unsigned fans = 0;

private:
    std::set<std::string> names_;
};

} // namespace

// Floats go out lowest byte first, unlike the integers of smcUInt32: 45.0 is 0x42340000 and
// becomes 00 00 34 42.
std::vector<std::uint8_t> smcFloat(double value) {
    float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return {std::uint8_t(bits), std::uint8_t(bits >> 8), std::uint8_t(bits >> 16),
            std::uint8_t(bits >> 24)};
}

std::vector<std::uint8_t> smcUInt8(std::uint8_t value) {
    return {value};
}

// Highest byte first: a count of 300 becomes 00 00 01 2C.
std::vector<std::uint8_t> smcUInt32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// The first character lands in the top byte, so "TC0P" becomes 0x54433050. Reading characters as
// unsigned keeps one above 0x7F from spreading its sign over the others.
std::uint32_t smcCode(std::string_view s) {
    std::uint32_t code = 0;
    for (unsigned char c : s.substr(0, 4))
        code = (code << 8) | c;
    return code;
}

// The names are examined before the keys are moved into the table in the last loop; after that the
// argument's entries must not be read.
SMCKeyTable::SMCKeyTable(std::vector<SMCKey> keys) {
    bool hasFanCount =
        std::any_of(keys.begin(), keys.end(), [](auto& k) { return k.name == "FNum"; });
    std::uint8_t fans = 0;
    for (auto& k : keys)
        if (k.name.size() == 4 && k.name[0] == 'F' && k.name.ends_with("Ac")) ++fans;
    // The count includes the entries added here: ten keys without "FNum" give 12, so valid indexes
    // run from 0 to 11.
    std::uint32_t count = static_cast<std::uint32_t>(keys.size() + 1 + (hasFanCount ? 0 : 1));
    keys_.push_back({"#KEY", "ui32", [count] { return std::optional(smcUInt32(count)); }});
    if (!hasFanCount)
        keys_.push_back({"FNum", "ui8 ", [fans] { return std::optional(smcUInt8(fans)); }});
    for (auto& k : keys)
        keys_.push_back(std::move(k));
}

// The pointer leads into keys_ and holds only as long as that vector is unchanged.
const SMCKey* SMCKeyTable::find(std::uint32_t code) const {
    for (const auto& k : keys_)
        if (smcCode(k.name) == code) return &k;
    return nullptr;
}

// Failures travel in the response's result byte, not as an absent return. The response starts out
// zeroed with only the key copied from the request, so a result left alone means success.
std::optional<SMCKeyData::Bytes> SMCKeyTable::call(const SMCKeyData::Bytes& requestBytes) {
    SMCKeyData request = SMCKeyData::decode(requestBytes);
    SMCKeyData response;
    response.key = request.key;
    switch (request.data8) {
    case SMCKeyData::keyAtIndexCommand:
        if (request.data32 < keys_.size())
            response.key = smcCode(keys_[request.data32].name);
        else
            response.result = kKeyNotFound;
        break;
    case SMCKeyData::keyInfoCommand:
        if (const SMCKey* k = find(request.key)) {
            // Size and type come from the table alone; the sensor's file is not opened, so this
            // succeeds even when a read would fail.
            response.keyInfo.dataSize = static_cast<std::uint32_t>(sizeOfType(k->type));
            response.keyInfo.dataType = smcCode(k->type);
        } else {
            response.result = kKeyNotFound;
        }
        break;
    case SMCKeyData::readKeyCommand: {
        const SMCKey* k = find(request.key);
        auto value = k ? k->read() : std::nullopt;
        if (!value) {
            // Both cases arrive here without a value; k tells a failed read from an unknown key.
            response.result = k ? kRefused : kKeyNotFound;
            break;
        }
        // The client states the size it expects in the request, normally the one key info gave it.
        // Asking for 2 bytes of a 4-byte float copies 2, and a size of 0 copies none yet still
        // reports success.
        std::size_t n =
            std::min({value->size(), response.bytes.size(), std::size_t(request.keyInfo.dataSize)});
        std::memcpy(response.bytes.data(), value->data(), n);
        break;
    }
    default:
        response.result = kRefused;
    }
    return response.encode();
}

std::vector<SMCKey> applesmcKeys(const fs::path& folder) {
    KeyList list;
    // The driver names each temperature input by its controller key ("TC0P", "TG0D", ...).
    for (unsigned n : numbered(folder, "temp", "_label")) {
        // The label's text itself becomes the key, and KeyList drops it unless it has four
        // characters.
        auto key = attribute(folder / ("temp" + std::to_string(n) + "_label"));
        if (!key) continue;
        list.add(*key, "flt ", sysfsFloat(folder / ("temp" + std::to_string(n) + "_input"), 0.001));
    }
    for (unsigned n : numbered(folder, "fan", "_input"))
        list.addFan(folder, n);
    return list.keys;
}

std::vector<SMCKey> hwmonKeys(const fs::path& root) {
    const auto hwmon = root / "sys/class/hwmon";
    std::vector<std::pair<unsigned, std::string>> chips;
    for (const auto& name : listFolder(hwmon)) {
        if (!name.starts_with("hwmon")) continue;
        if (auto n = parseUnsigned(std::string_view(name).substr(5))) chips.emplace_back(*n, name);
    }
    // Ordered by number, hwmon2 comes before hwmon10. This order decides which chip keeps a
    // contested key and how cards, drives, batteries and fans are numbered.
    std::sort(chips.begin(), chips.end());

    // Core ids of the efficiency cores of a hybrid processor, for their "Te" keys.
    std::set<std::string> efficiencyCoreIds;
    for (int cpu : readCoreKinds(root).efficiency) {
        // The labels of coretemp carry core ids, which can differ from the cpu numbers, so the ids
        // are looked up for the comparison below.
        auto id = attribute(root / "sys/devices/system/cpu" / ("cpu" + std::to_string(cpu)) /
                            "topology/core_id");
        if (id) efficiencyCoreIds.insert(*id);
    }

    KeyList list;
    unsigned gpus = 0, drives = 0, batteries = 0;
    std::vector<fs::path> fanChips;
    for (const auto& [number, chip] : chips) {
        const auto folder = hwmon / chip;
        // A chip without a readable name matches no branch below, but its fans are still
        // collected.
        auto name = attribute(folder / "name").value_or("");
        auto temps = numbered(folder, "temp", "_input");
        auto input = [&](unsigned n) { return folder / ("temp" + std::to_string(n) + "_input"); };
        auto label = [&](unsigned n) {
            return attribute(folder / ("temp" + std::to_string(n) + "_label")).value_or("");
        };

        if (name == "coretemp") {
            for (unsigned n : temps) {
                std::string l = label(n);
                if (l.starts_with("Package id ")) {
                    auto id = parseUnsigned(std::string_view(l).substr(11));
                    // One digit is all that fits: "Package id 0" becomes "TC0D".
                    if (id && *id < 10)
                        list.add("TC" + std::to_string(*id) + "D", "flt ",
                                 sysfsFloat(input(n), 0.001));
                } else if (l.starts_with("Core ")) {
                    auto id = parseUnsigned(std::string_view(l).substr(5));
                    if (!id || *id >= 100) continue;
                    // "Core 4" becomes "Te04" if 4 is among the efficiency core ids, else "Tp04".
                    bool efficiency = efficiencyCoreIds.contains(std::to_string(*id));
                    list.add((efficiency ? "Te" : "Tp") + twoDigits(unsigned(*id)), "flt ",
                             sysfsFloat(input(n), 0.001));
                }
            }
        } else if (name == "k10temp" || name == "zenpower") {
            // Both labels lead to "TC0D" and the first one added stays, so Tctl may be used only
            // once it is known that no Tdie follows.
            bool hasTdie = false;
            for (unsigned n : temps)
                hasTdie = hasTdie || label(n) == "Tdie";
            for (unsigned n : temps) {
                std::string l = label(n);
                if (l == "Tdie" || (l == "Tctl" && !hasTdie)) {
                    list.add("TC0D", "flt ", sysfsFloat(input(n), 0.001));
                } else if (l.starts_with("Tccd")) {
                    auto id = parseUnsigned(std::string_view(l).substr(4));
                    if (id && *id < 10)
                        list.add("TC" + std::to_string(*id) + "C", "flt ",
                                 sysfsFloat(input(n), 0.001));
                }
            }
        } else if (name == "cpu_thermal") {
            if (!temps.empty()) list.add("TC0D", "flt ", sysfsFloat(input(temps.front()), 0.001));
        } else if (name == "amdgpu" || name == "nouveau") {
            if (gpus < 10) {
                std::string g = std::to_string(gpus);
                for (unsigned n : temps) {
                    std::string l = label(n);
                    if (l == "edge")
                        list.add("TG" + g + "P", "flt ", sysfsFloat(input(n), 0.001));
                    else if (l == "junction" || (name == "nouveau" && l.empty()))
                        list.add("TG" + g + "D", "flt ", sysfsFloat(input(n), 0.001));
                    else if (l == "mem")
                        list.add("TG" + g + "M", "flt ", sysfsFloat(input(n), 0.001));
                }
            }
            // Counted even when no temperature was found or the limit was passed, so the digit is
            // the card's place among the graphics chips.
            ++gpus;
        } else if (name == "nvme") {
            for (unsigned n : temps)
                if (label(n) == "Composite" && drives < 10)
                    list.add("TH" + std::to_string(drives) + "C", "flt ",
                             sysfsFloat(input(n), 0.001));
            ++drives;
        } else if (name.starts_with("BAT")) {
            if (!temps.empty() && batteries < 10)
                list.add("TB" + std::to_string(batteries) + "T", "flt ",
                         sysfsFloat(input(temps.front()), 0.001));
            ++batteries;
        }
        if (!numbered(folder, "fan", "_input").empty()) fanChips.push_back(folder);
    }
    // Adding the fans last puts every temperature key ahead of them in the table.
    for (const auto& folder : fanChips)
        for (unsigned n : numbered(folder, "fan", "_input"))
            list.addFan(folder, n);
    return list.keys;
}

// Paths are built below root, so a folder laid out like the real tree can stand in for it. The
// controller's own driver goes first, and hwmon is not consulted when it is there. The result is
// null when neither is found; an empty hwmon folder still gives a table, with its two counts.
std::unique_ptr<SMCTransport> openSMCTransport(const fs::path& root) {
    const auto applesmc = root / "sys/devices/platform/applesmc.768";
    if (present(applesmc / "key_count"))
        return std::make_unique<SMCKeyTable>(applesmcKeys(applesmc));
    std::error_code ec;
    if (fs::is_directory(root / "sys/class/hwmon", ec))
        return std::make_unique<SMCKeyTable>(hwmonKeys(root));
    return nullptr;
}

} // namespace vellicor
