#include "cli/JsonOutput.h"

#include "model/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vellicor {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// -1, 0 or 1 for two runs of digits compared as numbers of any length.
int compareDigitRuns(std::string_view a, std::string_view b) {
    auto strip = [](std::string_view s) {
        size_t i = 0;
        while (i + 1 < s.size() && s[i] == '0')
            ++i;
        return s.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// True when one of the eight bytes of `word` must be escaped in a JSON string: a control
// character, a quote or a backslash. Exact as a yes or no, for any bytes (0x80 and up too).
bool needsEscape(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return control | hasZeroByte(word ^ (ones * '"')) | hasZeroByte(word ^ (ones * '\\'));
}

template <class N> void appendChars(TextSink& out, N value) {
    // The longest a double or a 64-bit integer takes.
    constexpr std::size_t longest = 32;
    char* at = out.room(longest);
    out.wrote(std::to_chars(at, at + longest, value).ptr);
}

} // namespace

bool jsonKeyLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd]))
                ++jEnd;
            if (int c = compareDigitRuns(a.substr(i, iEnd - i), b.substr(j, jEnd - j)); c != 0)
                return c < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size(); // the shorter one first
    return a < b; // equal but for case or leading zeros: a fixed order all the same
}

void detail::appendJsonString(TextSink& out, std::string_view text) {
    std::string repaired;
    if (!isValidUtf8(text)) {
        repaired = sanitizeUtf8(text);
        text = repaired;
    }
    static const char hex[] = "0123456789abcdef";
    out.put('"');
    // Runs of characters that need no escape are copied whole; they are found eight bytes at
    // a time, since a whole snapshot's names, paths and keys pass through here.
    // A short rest is checked the same way, filled up with letters.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
            std::memcpy(&word, text.data() + i, 8);
            if (needsEscape(word)) break;
        }
        if (std::size_t rest = text.size() - i; rest < 8) {
            std::uint64_t word = 0x6161616161616161; // "aaaaaaaa"
            std::memcpy(&word, text.data() + i, rest);
            if (!needsEscape(word)) break;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out.append(std::string_view("\\\""));
            break;
        case '\\':
            out.append(std::string_view("\\\\"));
            break;
        case '\b':
            out.append(std::string_view("\\b"));
            break;
        case '\f':
            out.append(std::string_view("\\f"));
            break;
        case '\n':
            out.append(std::string_view("\\n"));
            break;
        case '\r':
            out.append(std::string_view("\\r"));
            break;
        case '\t':
            out.append(std::string_view("\\t"));
            break;
        default:
            out.append(std::string_view("\\u00"));
            out.put(hex[c >> 4]);
            out.put(hex[c & 0xF]);
        }
    }
    out.append(text.data() + run, text.size() - run);
    out.put('"');
}

void detail::appendJsonNumber(TextSink& out, double value) {
    appendChars(out, value);
}

void detail::appendJsonNumber(TextSink& out, std::int64_t value) {
    appendChars(out, value);
}

void detail::appendJsonNumber(TextSink& out, std::uint64_t value) {
    appendChars(out, value);
}

} // namespace vellicor
