#include "cli/TextSink.h"

#include <gtest/gtest.h>

using namespace vellicor;

namespace {

// Bytes that differ from one place to the next, so that a piece written twice, lost or out of
// order shows.
std::string pattern(std::size_t size, std::size_t seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + (seed * 7 + i * 13) % 90);
    return text;
}

} // namespace

// The pieces land in order across the buffer's ends whatever their sizes: short ones that
// straddle an end, pieces of exactly the buffer's size, longer ones, single characters and
// text written in place.
TEST(TextSink, HandsOnEveryByteInOrderAcrossBufferEnds) {
    constexpr std::size_t full = TextSink::capacity;
    const std::vector<std::size_t> sizes = {0, 1, 7, 100, full - 1, full, full + 1, 3 * full + 5};
    std::string expected, written;
    std::size_t drains = 0;
    std::pair<std::string*, std::size_t*> target{&written, &drains};
    TextSink out(
        [](void* context, const char* data, std::size_t size) {
            auto* t = static_cast<std::pair<std::string*, std::size_t*>*>(context);
            EXPECT_GT(size, 0u);
            EXPECT_LE(size, TextSink::capacity);
            t->first->append(data, size);
            ++*t->second;
        },
        &target);
    std::size_t seed = 0;
    for (std::size_t size : sizes) {
        for (std::size_t way = 0; way < 3; ++way) {
            const std::string piece = pattern(size, ++seed);
            if (way == 0) {
                out.append(piece);
            } else if (way == 1) {
                for (char c : piece)
                    out.put(c);
            } else if (size <= full) {
                char* at = out.room(size);
                std::copy(piece.begin(), piece.end(), at);
                out.wrote(at + size);
            } else {
                continue;
            }
            expected += piece;
        }
    }
    out.flush();
    out.flush(); // nothing left: no second hand-over
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_LE(drains, expected.size() / (full / 2) + 2); // whole buffers, not a piece each
}

TEST(TextSink, WritesToAStream) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string text = pattern(2 * TextSink::capacity + 3, 1);
    {
        auto out = TextSink::into(file);
        out.append(text);
        out.flush();
    }
    std::rewind(file);
    std::string back(text.size() + 1, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_TRUE(back == text);
}
