#pragma once

// Where a long text is written piece by piece: a fixed buffer handed on to a drain (a stream,
// a string) each time it fills, and once more by flush(). A whole snapshot's JSON (some 150 KB)
// thus goes out through a few tens of KB of memory used over and over, where a string of the
// whole text cost a page fault and a page of zeros for every 4 KB of it.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vellicor {

class TextSink {
public:
    // Room held at once; also the most that room() can be asked for.
    static constexpr std::size_t capacity = std::size_t(1) << 15;

    using Drain = void (*)(void* context, const char* data, std::size_t size);

    TextSink(Drain drain, void* context)
        // Left uninitialised: every byte is written before it is handed on. Taken from the
        // heap, where the decoder's freed memory usually lies ready without a fault.
        : buffer_(new char[capacity]), next_(buffer_.get()), end_(buffer_.get() + capacity),
          drain_(drain), context_(context) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    // Appends to the end of a string.
    static TextSink into(std::string& text) {
        return TextSink([](void* s, const char* data,
                           std::size_t size) { static_cast<std::string*>(s)->append(data, size); },
                        &text);
    }
    // Writes to a stream.
    static TextSink into(std::FILE* stream) {
        return TextSink(
            [](void* f, const char* data, std::size_t size) {
                std::fwrite(data, 1, size, static_cast<std::FILE*>(f));
            },
            stream);
    }

    void append(const char* data, std::size_t size) {
        if (size <= static_cast<std::size_t>(end_ - next_)) [[likely]] {
            std::memcpy(next_, data, size);
            next_ += size;
        } else {
            appendInPieces(data, size);
        }
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void put(char c) {
        if (next_ == end_) [[unlikely]]
            flush();
        *next_++ = c;
    }

    // Space for `size` bytes (at most `capacity`) written in place, then passed with wrote()
    // the end of what was written.
    char* room(std::size_t size) {
        if (size > static_cast<std::size_t>(end_ - next_)) [[unlikely]]
            flush();
        return next_;
    }
    void wrote(char* end) { next_ = end; }

    // Hands on what the buffer holds.
    void flush() {
        if (next_ != buffer_.get()) drain_(context_, buffer_.get(), next_ - buffer_.get());
        next_ = buffer_.get();
    }

private:
    void appendInPieces(const char* data, std::size_t size) {
        for (;;) {
            const auto step = std::min(size, static_cast<std::size_t>(end_ - next_));
            std::memcpy(next_, data, step);
            next_ += step;
            data += step;
            size -= step;
            if (size == 0) return;
            flush();
        }
    }

    std::unique_ptr<char[]> buffer_;
    char* next_;
    char* end_;
    Drain drain_;
    void* context_;
};

} // namespace vellicor
