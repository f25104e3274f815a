#include "cli/JsonOutput.h"

#include "model/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace vellicor {

namespace {

// True when one of the eight bytes of `word` must be escaped in a JSON string: a control
// character, a quote or a backslash. Exact as a yes or no, for any bytes (0x80 and up too).
bool needsEscape(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    return control | hasZeroByte(word ^ (ones * '"')) | hasZeroByte(word ^ (ones * '\\'));
}

// True when one of the eight bytes is 0x80 or above: part of a character beyond ASCII, whose
// UTF-8 must be checked.
bool hasHighByte(std::uint64_t word) {
    return word & 0x8080808080808080;
}

template <class N> void appendChars(TextSink& out, N value) {
    // The longest a double or a 64-bit integer takes.
    constexpr std::size_t longest = 32;
    char* at = out.room(longest);
    out.wrote(std::to_chars(at, at + longest, value).ptr);
}

} // namespace

void detail::appendJsonString(TextSink& out, std::string_view text) {
    // Most texts (names, paths, identifiers) are ASCII with nothing to escape: that is found
    // eight bytes at a time (the last eight overlapping the ones before), and such a text is
    // copied whole between its quotes.
    auto plainWord = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return !needsEscape(word) && !hasHighByte(word);
    };
    const std::size_t size = text.size();
    bool plain = true;
    if (size >= 8) {
        for (std::size_t i = 0; plain && i + 8 <= size; i += 8)
            plain = plainWord(text.data() + i);
        plain = plain && plainWord(text.data() + size - 8);
    } else {
        char word[8] = {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'};
        std::memcpy(word, text.data(), size);
        plain = plainWord(word);
    }
    if (plain && size + 2 <= TextSink::capacity) {
        char* at = out.room(size + 2);
        at[0] = '"';
        std::memcpy(at + 1, text.data(), size);
        at[size + 1] = '"';
        out.wrote(at + size + 2);
        return;
    }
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
    // A whole number of at most five digits (a count, a round percentage, zero, as most of a
    // snapshot's figures are) is written as the integer it is. That is its shortest form too:
    // a form with an exponent takes at least five characters ("1e+04"), and a tie goes to the
    // plain one. The general search for the shortest form costs some ten times more.
    if (value > -1e5 && value < 1e5) {
        const auto whole = static_cast<std::int32_t>(value);
        if (whole == value && (whole != 0 || !std::signbit(value))) {
            appendChars(out, whole);
            return;
        }
    }
    appendChars(out, value);
}

void detail::appendJsonNumber(TextSink& out, std::int64_t value) {
    appendChars(out, value);
}

void detail::appendJsonNumber(TextSink& out, std::uint64_t value) {
    appendChars(out, value);
}

void detail::appendJsonDate(TextSink& out, Time value) {
    char text[20];
    writeISO8601(value, text);
    char* at = out.room(sizeof text + 2);
    at[0] = '"';
    std::memcpy(at + 1, text, sizeof text);
    at[sizeof text + 1] = '"';
    out.wrote(at + sizeof text + 2);
}

} // namespace vellicor
