/*
 * Fetches a named value's bytes from a source and converts them to an integer or text; a caller
 * gets the same absent result whether the name went unanswered or the bytes did not convert.
 */
#include "sampling/collectors/Sysctl.h"

#include "sampling/collectors/KernelValues.h"

#include <cstring>

namespace vellicor {

std::optional<std::int64_t> sysctlIntFromBytes(std::string_view bytes) {
    // Must come before the copy, which would otherwise run past the buffer.
    if (bytes.size() > 8) return std::nullopt;
    unsigned char buffer[8] = {};
    std::memcpy(buffer, bytes.data(), bytes.size());
    // Only this size keeps its sign: on a little-endian machine four FF bytes give -1, two give
    // 65535. No bytes at all give 0.
    if (bytes.size() == 4) {
        std::int32_t v;
        std::memcpy(&v, buffer, 4);
        return v;
    }
    std::int64_t v;
    std::memcpy(&v, buffer, 8);
    return v;
}

std::optional<std::string> sysctlStringFromBytes(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    return stringFromCBuffer(bytes);
}

std::optional<std::int64_t> sysctlInt(NamedKernelValues& source, std::string_view name) {
    auto bytes = source.read(name);
    if (!bytes) return std::nullopt;
    return sysctlIntFromBytes(*bytes);
}

std::optional<std::string> sysctlString(NamedKernelValues& source, std::string_view name) {
    auto bytes = source.read(name);
    if (!bytes) return std::nullopt;
    return sysctlStringFromBytes(*bytes);
}

std::optional<std::int64_t> sysctlInt(std::string_view name) {
    LinuxNamedKernelValues machine;
    return sysctlInt(machine, name);
}

std::optional<std::string> sysctlString(std::string_view name) {
    LinuxNamedKernelValues machine;
    return sysctlString(machine, name);
}

} // namespace vellicor
