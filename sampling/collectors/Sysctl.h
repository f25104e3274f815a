#pragma once

// Named kernel values ("hw.perflevel0.logicalcpu", "machdep.cpu.brand_string", ...). The
// byte rules are pure functions over the value's bytes; the names are answered by a
// NamedKernelValues source (on Linux from /proc and /sys).

#include "platform/NamedKernelValues.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// An integer value read into a zeroed 8-byte buffer: a 4-byte value is a signed 32-bit
// integer widened; any other size up to 8 is the 64-bit value of the buffer; a longer value
// does not fit and is absent.
std::optional<std::int64_t> sysctlIntFromBytes(std::string_view bytes);

// A text value: absent when empty, else the bytes before the first zero byte as UTF-8 with
// ill-formed sequences replaced.
std::optional<std::string> sysctlStringFromBytes(std::string_view bytes);

std::optional<std::int64_t> sysctlInt(NamedKernelValues& source, std::string_view name);
std::optional<std::string> sysctlString(NamedKernelValues& source, std::string_view name);

// The same, answered by this machine's Linux sources.
std::optional<std::int64_t> sysctlInt(std::string_view name);
std::optional<std::string> sysctlString(std::string_view name);

} // namespace vellicor
