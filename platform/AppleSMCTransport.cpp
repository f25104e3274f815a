#include "platform/AppleSMCTransport.h"

#include "model/TextFields.h"
#include "model/UniqueFd.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <unistd.h>

namespace vellicor {

namespace fs = std::filesystem;

namespace {

constexpr const char* deviceFolderName = "sys/devices/platform/applesmc.768";

// A number the driver prints on one line.
std::optional<std::uint64_t> numberIn(const fs::path& file) {
    auto line = readFirstLine(file);
    return line ? parseUnsigned(trim(*line)) : std::nullopt;
}

} // namespace

AppleSMCTransport::AppleSMCTransport(fs::path deviceFolder) : folder_(std::move(deviceFolder)) {}

std::unique_ptr<SMCTransport> AppleSMCTransport::open(const fs::path& root) {
    const auto folder = root / deviceFolderName;
    std::error_code ec;
    if (!fs::exists(folder / "key_count", ec)) return nullptr;
    if (::access((folder / "key_at_index").c_str(), W_OK) != 0) return nullptr;
    return std::make_unique<AppleSMCTransport>(folder);
}

std::optional<std::uint32_t> AppleSMCTransport::keyCount() {
    auto count = numberIn(folder_ / "key_count");
    if (!count || *count > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*count);
}

bool AppleSMCTransport::select(std::uint32_t index) {
    const UniqueFd fd(::open((folder_ / "key_at_index").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (!fd) return false;
    const std::string text = std::to_string(index);
    ssize_t n;
    do {
        n = ::write(fd.get(), text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(text.size());
}

// The selection is the driver's, shared by every reader: a key read after someone else chose
// another one would be taken for ours.
bool AppleSMCTransport::stillSelected(std::uint32_t index) {
    return numberIn(folder_ / "key_at_index") == index;
}

std::optional<SMCKeyEntry> AppleSMCTransport::keyAtIndex(std::uint32_t index) {
    if (!select(index)) return std::nullopt;
    // Name and type are printed as they are plus a line feed; a type's trailing space belongs
    // to it ("ui8 "), so nothing else is trimmed.
    auto name = readFirstLine(folder_ / "key_at_index_name");
    auto type = readFirstLine(folder_ / "key_at_index_type");
    auto size = numberIn(folder_ / "key_at_index_data_length");
    if (!name || name->size() != 4 || !type || !size ||
        *size > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    if (!stillSelected(index)) return std::nullopt;
    return SMCKeyEntry{std::move(*name), std::move(*type), static_cast<std::uint32_t>(*size)};
}

std::optional<SMCKeyValue> AppleSMCTransport::valueAtIndex(std::uint32_t index) {
    if (!select(index)) return std::nullopt;
    // The value's bytes come raw, without a line feed; a key holds at most 32 of them.
    auto data = readFile(folder_ / "key_at_index_data", 64);
    auto name = readFirstLine(folder_ / "key_at_index_name");
    if (!data || !name || !stillSelected(index)) return std::nullopt;
    return SMCKeyValue{std::move(*name), std::vector<std::uint8_t>(data->begin(), data->end())};
}

} // namespace vellicor
