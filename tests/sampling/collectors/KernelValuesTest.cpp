/*
 * Passes byte buffers to stringFromCBuffer and compares the decoded text, covering zero bytes, a
 * buffer without one, and bytes that are not valid UTF-8.
 */
#include "sampling/collectors/KernelValues.h"

#include <gtest/gtest.h>

using namespace vellicor;

TEST(KernelValues, StringFromCBufferTable) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The explicit lengths keep the zero bytes, at which construction from a bare literal would
    // stop.
    const Case cases[] = {
        {std::string("name\0\0\0\0", 8), "name"},
        {std::string("first\0second", 12), "first"}, // stops at the first zero byte
        {"no terminator", "no terminator"},          // decoded whole
        {std::string("\0rest", 5), ""},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {std::string("bad\xff\0", 5), "bad\xef\xbf\xbd"}, // invalid sequence replaced
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringFromCBuffer(c.bytes), c.text);
}
