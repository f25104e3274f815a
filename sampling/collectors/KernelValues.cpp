/*
 * Turns a raw byte buffer, possibly padded after its terminator, into valid UTF-8 text.
 */
#include "sampling/collectors/KernelValues.h"

#include "model/Text.h"

namespace vellicor {

std::string stringFromCBuffer(std::string_view bytes) {
    size_t end = bytes.find('\0');
    return sanitizeUtf8(end == std::string_view::npos ? bytes : bytes.substr(0, end));
}

} // namespace vellicor
