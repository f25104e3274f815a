#pragma once

// Decoding of the records' JSON form. The text is read by RapidJSON's parser into a flat list
// of its values in document order (see JsonTape below), which is then walked by each record's
// field list: every field that is not optional is required and may not be null, a null or
// missing optional is absent, unknown keys are ignored (a key given twice: the later value
// stands), integers must be whole numbers that fit their field (2.0 and 1e3 are whole), floats
// must be finite, dates take the form of the file. Any failure fails the whole value.
//
// The whole text must be JSON, as strict as a parse into a tree would be: the parse reads all
// of it, the values of unknown keys included, before any field is decoded. Numbers are handed
// over as their text and read here, exactly (correctly rounded), as a tree parser reads them:
// a whole number written without fraction or exponent is a 64-bit integer (none beyond 64 bits
// is JSON), any other a double (none beyond the largest is JSON; one below the smallest is 0).
//
// Included only where a type is decoded that JsonCodec.cpp does not instantiate already.

#include "model/JsonCodec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
// The parser scans strings and white space 16 bytes at a time where the processor has SSE2.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vellicor {

namespace detail {

// A tree parser refuses documents whose arrays and objects nest deeper than this (a top-level
// object is depth 1).
inline constexpr std::size_t maxJsonDepth = 1024;

enum class JsonKind : std::uint8_t { object, array, string, int64, uint64, real, boolean, null };

// One value of a parsed document. The values lie in document order: an array is followed by
// its elements, an object by each of its keys (a string) and that key's value.
struct JsonNode {
    JsonKind kind;
    // A string's length in bytes; the count of nodes an array or object holds, at any depth.
    std::uint32_t size;
    union {
        const char* text; // a string's bytes, unescaped, in the parsed copy of the text
        std::int64_t i;
        std::uint64_t u;
        double d;
        bool b;
    };

    bool isContainer() const { return kind == JsonKind::object || kind == JsonKind::array; }
    // The value after this one and all it holds.
    const JsonNode* next() const { return this + 1 + (isContainer() ? size : 0); }
    std::string_view string() const { return {text, size}; }
};

using JsonValue = const JsonNode*;

// A number's text as a tree parser reads it; false for text that is no number to one. The text
// already has JSON's form: an optional minus, digits, then perhaps a fraction and an exponent.
inline bool readJsonNumber(const char* first, const char* last, JsonNode& node) {
    // Digits alone are a whole number, read as an integer ("-0" is the integer 0, as it is to a
    // tree parser); a fraction or an exponent makes the number a double. Up to 19 digits cannot
    // overflow 64 bits and are read in the one pass that looks for the end of the digits: most
    // of a snapshot's numbers are such integers. Longer ones take the checked reads.
    const bool minus = *first == '-';
    const char* c = first + minus; // then the end of the integer digits
    std::uint64_t value = 0;
    for (; c != last; ++c) {
        const unsigned digit = static_cast<unsigned char>(*c) - unsigned('0');
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (c == last && c - first - minus <= 19) {
        if (minus) {
            if (value > largest + 1) return false;
            node.kind = JsonKind::int64;
            node.i = static_cast<std::int64_t>(std::uint64_t(0) - value);
        } else if (value <= largest) {
            node.kind = JsonKind::int64;
            node.i = static_cast<std::int64_t>(value);
        } else {
            node.kind = JsonKind::uint64;
            node.u = value;
        }
        return true;
    }
    if (c == last) {
        if (minus) {
            node.kind = JsonKind::int64;
            return std::from_chars(first, last, node.i).ec == std::errc();
        }
        if (std::from_chars(first, last, node.u).ec != std::errc()) return false;
        node.kind = node.u <= largest ? JsonKind::int64 : JsonKind::uint64;
        return true;
    }
    node.kind = JsonKind::real;
    const auto read = std::from_chars(first, last, node.d);
    if (read.ec == std::errc()) return read.ptr == last;
    if (read.ec != std::errc::result_out_of_range) return false;
    // Out of range: beyond the largest double is no number; below the smallest is zero. The
    // power of ten of the first digit that is not zero tells which (negative: below 1).
    c = first + minus;
    long wholeDigits = 0; // before the point
    long zeros = 0;       // before the first digit that is not zero
    bool point = false, seen = false;
    for (; c != last && *c != 'e' && *c != 'E'; ++c) {
        if (*c == '.') {
            point = true;
            continue;
        }
        wholeDigits += !point;
        seen = seen || *c != '0';
        zeros += !seen;
    }
    long power = wholeDigits - 1 - zeros;
    if (c != last) {
        ++c;
        const bool negative = *c == '-';
        c += *c == '-' || *c == '+';
        long exponent = 0;
        for (; c != last; ++c)
            exponent = std::min(exponent * 10 + (*c - '0'), 1'000'000L);
        power += negative ? -exponent : exponent;
    }
    if (power >= 0) return false;
    node.d = *first == '-' ? -0.0 : 0.0;
    return true;
}

// The length of the JSON number that starts at `first`, or 0 when none does.
inline std::size_t jsonNumberLength(const char* first, const char* last) {
    const char* c = first;
    auto digits = [&] {
        const char* start = c;
        while (c != last && *c >= '0' && *c <= '9')
            ++c;
        return c != start;
    };
    if (c != last && *c == '-') ++c;
    if (c == last) return 0;
    if (*c == '0')
        ++c;
    else if (!digits())
        return 0;
    if (c != last && *c == '.') {
        ++c;
        if (!digits()) return 0;
    }
    if (c != last && (*c == 'e' || *c == 'E')) {
        ++c;
        if (c != last && (*c == '-' || *c == '+')) ++c;
        if (!digits()) return 0;
    }
    return static_cast<std::size_t>(c - first);
}

// A document parsed into its values, with the buffers kept from one document to the next.
struct JsonTape {
    std::vector<JsonNode> nodes;
    std::string text;                // the copy of the document that strings are unescaped in
    std::vector<std::uint32_t> open; // the arrays and objects not yet closed
    rapidjson::Reader reader;
};

// Builds the tape from the parser's events. The numbers are read from `source`, the document
// as given, at the place the parser found them in the copy.
class JsonTapeBuilder {
public:
    JsonTapeBuilder(JsonTape& tape, std::string_view source, bool escapes, bool renumbered)
        : tape_(tape), source_(source), escapes_(escapes), renumbered_(renumbered) {}

    // Why the builder stopped the parse, if it did.
    const char* refusal = nullptr;

    bool Null() {
        add(JsonKind::null);
        return true;
    }
    bool Bool(bool b) {
        add(JsonKind::boolean).b = b;
        return true;
    }
    // Numbers come as text alone.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const std::size_t at = static_cast<std::size_t>(text - tape_.text.data());
        const char* first = source_.data() + at;
        const std::size_t size =
            renumbered_ ? jsonNumberLength(first, source_.data() + source_.size()) : length;
        if (!readJsonNumber(first, first + size, add(JsonKind::real))) {
            refusal = "a number out of range";
            return false;
        }
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        // An escaped UTF-16 surrogate standing alone, which the parser lets through as the
        // three bytes ED A0..BF xx, is no text.
        for (const char* c = text;
             escapes_ && (c = static_cast<const char*>(std::memchr(c, '\xED', text + length - c)));
             ++c) {
            if (c + 1 < text + length && static_cast<unsigned char>(c[1]) >= 0xA0) {
                refusal = "a lone surrogate";
                return false;
            }
        }
        JsonNode& node = add(JsonKind::string);
        node.text = text;
        node.size = length;
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return String(text, length, copy);
    }
    bool StartObject() { return start(JsonKind::object); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(JsonKind::array); }
    bool EndArray(rapidjson::SizeType) { return end(); }

private:
    JsonNode& add(JsonKind kind) {
        JsonNode& node = tape_.nodes.emplace_back();
        node.kind = kind;
        node.size = 0;
        return node;
    }
    bool start(JsonKind kind) {
        if (tape_.open.size() >= maxJsonDepth) {
            refusal = "nested too deeply";
            return false;
        }
        tape_.open.push_back(static_cast<std::uint32_t>(tape_.nodes.size()));
        add(kind);
        return true;
    }
    bool end() {
        const std::uint32_t at = tape_.open.back();
        tape_.open.pop_back();
        tape_.nodes[at].size = static_cast<std::uint32_t>(tape_.nodes.size() - at - 1);
        return true;
    }

    JsonTape& tape_;
    std::string_view source_;
    bool escapes_;
    bool renumbered_;
};

// The parser refuses some numbers that a tree parser reads: a zero with a large exponent
// (0e400) and a fraction of more than 308 whole digits. A copy of the text has each such
// number, wherever it lies outside a string, replaced by a zero and spaces, so the numbers are
// then read from the original text.
inline void renumber(std::string& copy) {
    char* const last = copy.data() + copy.size();
    bool inString = false;
    for (char* c = copy.data(); c < last; ++c) {
        if (inString) {
            if (*c == '\\')
                ++c;
            else if (*c == '"')
                inString = false;
            continue;
        }
        if (*c == '"') {
            inString = true;
            continue;
        }
        if (*c != '-' && (*c < '0' || *c > '9')) continue;
        const std::size_t length = jsonNumberLength(c, last);
        JsonNode number{};
        if (length > 0 && readJsonNumber(c, c + length, number)) {
            *c = '0';
            std::memset(c + 1, ' ', length - 1);
        }
        c += std::max<std::size_t>(length, 1) - 1;
    }
}

// What the bytes of a text hold, found eight at a time.
struct TextBytes {
    bool zero = false;      // a zero byte
    bool backslash = false; // an escape
    bool nonAscii = false;  // a byte of a character beyond ASCII
};

inline TextBytes scanBytes(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    auto hasZero = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
    std::uint64_t zero = 0, backslash = 0, high = 0;
    std::size_t at = 0;
#ifdef __SSE2__
    // Sixteen bytes a step: the scan runs over the whole document, and the eight-byte one
    // below cost as much as a twentieth of reading a snapshot.
    __m128i zeros = _mm_setzero_si128(), backslashes = zeros, highs16 = zeros;
    const __m128i nul = zeros, escape = _mm_set1_epi8('\\');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(w, nul));
        backslashes = _mm_or_si128(backslashes, _mm_cmpeq_epi8(w, escape));
        highs16 = _mm_or_si128(highs16, w);
    }
    zero = _mm_movemask_epi8(zeros);
    backslash = _mm_movemask_epi8(backslashes);
    high = _mm_movemask_epi8(highs16);
#endif
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, sizeof w);
        zero |= hasZero(w);
        backslash |= hasZero(w ^ (ones * '\\'));
        high |= w & highs;
    }
    TextBytes bytes{zero != 0, backslash != 0, high != 0};
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        bytes.zero |= c == 0;
        bytes.backslash |= c == '\\';
        bytes.nonAscii |= c >= 0x80;
    }
    return bytes;
}

// Whether the text, followed by at least three zero bytes, is UTF-8: the parser's own check of
// one character, run at each byte beyond ASCII.
inline bool isUtf8(const char* text, std::size_t size) {
    struct Sink {
        void Put(char) {}
    } sink;
    rapidjson::StringStream stream(text);
    while (stream.Tell() < size) {
        if (static_cast<unsigned char>(text[stream.Tell()]) < 0x80) {
            stream.Take();
            continue;
        }
        if (!rapidjson::UTF8<>::Validate(stream, sink) || stream.Tell() > size) return false;
    }
    return true;
}

// Parses `text` into the tape; the reason on failure.
inline std::optional<std::string> parseJson(JsonTape& tape, std::string_view text) {
    // Strings are checked for UTF-8 beforehand, over the whole text (where only strings may
    // hold such bytes), which lets the parser copy them at its fastest. The parser recurses
    // into arrays and objects, a twelfth cheaper than its own stack of states: the builder
    // refuses any beyond maxJsonDepth before it goes deeper, which bounds its stack to some
    // hundred kilobytes at most, far within any thread's.
    constexpr unsigned flags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
    const TextBytes bytes = scanBytes(text);
    // The parser takes a zero byte for the end of the text; JSON holds none anywhere.
    if (bytes.zero) return "not JSON: a zero byte";
    // Room for the values at once: a document holds one about every eight bytes (a snapshot's
    // numbers and keys), so a quarter of its size rarely grows, and growing it from nothing
    // copied the list a dozen times over.
    tape.nodes.reserve(text.size() / 4 + 16);
    for (bool renumbered : {false, true}) {
        tape.nodes.clear();
        tape.open.clear();
        // The parser's SSE2 scan of strings and white space loads aligned 16-byte blocks, and
        // the last of them reaches up to 15 bytes past the three zero bytes that end the text:
        // room for a whole block keeps each load inside the buffer.
        tape.text.reserve(text.size() + 3 + 16);
        tape.text.assign(text);
        tape.text.append(3, '\0');
        if (bytes.nonAscii && !renumbered && !isUtf8(tape.text.data(), text.size()))
            return "not JSON: not UTF-8";
        if (renumbered) renumber(tape.text);
        JsonTapeBuilder builder(tape, text, bytes.backslash, renumbered);
        rapidjson::InsituStringStream stream(tape.text.data());
        const rapidjson::ParseResult result = tape.reader.Parse<flags>(stream, builder);
        if (!result) {
            if (result.Code() == rapidjson::kParseErrorNumberTooBig && !renumbered) continue;
            if (builder.refusal) return std::string("not JSON: ") + builder.refusal;
            return std::string("not JSON: ") + rapidjson::GetParseError_En(result.Code());
        }
        return std::nullopt;
    }
    return "not JSON";
}

[[noreturn]] inline void fail(std::string_view what) {
    throw DecodeError(std::string(what));
}

inline JsonKind typeOf(JsonValue v) {
    return v->kind;
}

inline bool isNumber(JsonValue v) {
    return v->kind == JsonKind::int64 || v->kind == JsonKind::uint64 || v->kind == JsonKind::real;
}

// The state of one document: its date form.
struct DecodeState {
    DateForm form;
};

// A number as a double, as a tree parser would give it.
inline double doubleOf(JsonValue v, std::string_view notNumber) {
    switch (v->kind) {
    case JsonKind::int64:
        return static_cast<double>(v->i);
    case JsonKind::uint64:
        return static_cast<double>(v->u);
    case JsonKind::real:
        return v->d;
    default:
        fail(notNumber);
    }
}

template <class I> I decodeInteger(JsonValue v) {
    using Limits = std::numeric_limits<I>;
    switch (v->kind) {
    case JsonKind::uint64:
        if (v->u > static_cast<std::uint64_t>(Limits::max())) fail("integer out of range");
        return static_cast<I>(v->u);
    case JsonKind::int64: {
        const std::int64_t i = v->i;
        if constexpr (std::is_unsigned_v<I>) {
            if (i < 0) fail("negative number for an unsigned field");
            if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max()))
                fail("integer out of range");
        } else {
            if (i < static_cast<std::int64_t>(Limits::min()) ||
                i > static_cast<std::int64_t>(Limits::max()))
                fail("integer out of range");
        }
        return static_cast<I>(i);
    }
    case JsonKind::real:
        break;
    default:
        fail("not an integer");
    }
    // A whole number written with a fraction or exponent (2.0, 1e3) still names an integer.
    const double d = v->d;
    if (!std::isfinite(d) || std::trunc(d) != d) fail("not a whole number");
    // 2^bits bounds, exact in double; the upper bound is exclusive.
    const double upper = std::ldexp(1.0, Limits::digits);
    const double lower = std::is_unsigned_v<I> ? 0.0 : -upper;
    if (d < lower || d >= upper) fail("integer out of range");
    return static_cast<I>(d);
}

template <class T> void decodeInto(JsonValue v, T& out, DecodeState& state, std::size_t depth);

// The field list of a record, turned into what the walk over an object needs at each key: the
// index of the field it names, and a decoder for each field.
template <Record T> struct RecordFields {
    static constexpr auto list = T::fields();
    static constexpr std::size_t count = std::tuple_size_v<decltype(list)>;
    static_assert(count <= 64, "a record of more than 64 fields");

    static constexpr auto names = std::apply(
        [](auto... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, list);

    // The fields that may be absent or null, as bits.
    static constexpr std::uint64_t optional = std::apply(
        [](auto... f) {
            std::uint64_t bits = 0, bit = 1;
            ((bits |=
              IsOptional<std::decay_t<decltype(std::declval<T&>().*(f.member))>>::value ? bit : 0,
              bit <<= 1),
             ...);
            return bits;
        },
        list);

    static constexpr std::uint64_t all =
        count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;

    // The index of the field the key names, or `count` for a key the record does not know.
    // The writer puts the keys in field order, so the field after the last one is tried first.
    static std::size_t indexOf(std::string_view key, std::size_t next) {
        if (next < count && names[next] == key) return next;
        for (std::size_t i = 0; i < count; ++i)
            if (names[i] == key) return i;
        return count;
    }

    template <std::size_t I>
    static void decodeField(JsonValue v, T& out, DecodeState& state, std::size_t depth) {
        auto& slot = out.*(std::get<I>(list).member);
        using V = std::decay_t<decltype(slot)>;
        if constexpr (IsOptional<V>::value)
            decodeInto(v, slot.emplace(), state, depth);
        else
            decodeInto(v, slot, state, depth);
    }

    using Decoder = void (*)(JsonValue, T&, DecodeState&, std::size_t);
    static constexpr auto decoders = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Decoder, count>{&decodeField<I>...};
    }
    (std::make_index_sequence<count>{});

    // The optional fields without a value end up absent.
    static void resetAbsent(T& out, std::uint64_t absent) {
        std::size_t index = 0;
        std::apply(
            [&](auto... f) {
                auto reset = [&](auto fieldDesc) {
                    auto& slot = out.*(fieldDesc.member);
                    if constexpr (IsOptional<std::decay_t<decltype(slot)>>::value) {
                        if (absent & (std::uint64_t(1) << index)) slot.reset();
                    }
                    ++index;
                };
                (reset(f), ...);
            },
            list);
    }
};

template <Record T>
void decodeRecordInto(JsonValue v, T& out, DecodeState& state, std::size_t depth) {
    using Fields = RecordFields<T>;
    constexpr std::size_t count = Fields::count;
    if (typeOf(v) != JsonKind::object) fail("not an object");
    std::uint64_t present = 0; // the field's last value was not null
    std::uint64_t failed = 0;  // the field's last value did not decode
    std::unique_ptr<std::array<std::string, count>> failures;

    std::size_t next = 0;
    const JsonNode* const end = v->next();
    for (const JsonNode* key = v + 1; key != end;) {
        const JsonNode* value = key + 1;
        const std::size_t index = Fields::indexOf(key->string(), next);
        key = value->next();
        if (index == count) continue;
        next = index + 1;
        const std::uint64_t bit = std::uint64_t(1) << index;
        present &= ~bit;
        failed &= ~bit;
        if (typeOf(value) == JsonKind::null) continue;
        present |= bit;
        try {
            Fields::decoders[index](value, out, state, depth + 1);
        } catch (const DecodeError& error) {
            // Kept until the object ends: a later value of the key may stand.
            if (!failures) failures = std::make_unique<std::array<std::string, count>>();
            failed |= bit;
            (*failures)[index] = error.what();
        }
    }

    // The first field in field order that failed or is missing fails the object.
    const std::uint64_t missing = ~present & Fields::all & ~Fields::optional;
    if (failed | missing) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (failed & bit)
                throw DecodeError(std::string(Fields::names[i]) + ": " + (*failures)[i]);
            if (missing & bit) throw DecodeError(std::string(Fields::names[i]) + ": missing");
        }
    }
    if (const std::uint64_t absent = ~present & Fields::optional) Fields::resetAbsent(out, absent);
}

template <class T> void decodeInto(JsonValue v, T& out, DecodeState& state, std::size_t depth) {
    if constexpr (std::is_same_v<T, bool>) {
        if (typeOf(v) != JsonKind::boolean) fail("not a bool");
        out = v->b;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = doubleOf(v, "not a number");
        if (!std::isfinite(d)) fail("number out of range");
        out = d;
    } else if constexpr (std::is_integral_v<T>) {
        out = decodeInteger<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (typeOf(v) != JsonKind::string) fail("not a string");
        // Built at its size and moved in: assigning into the empty string costs twice as much.
        out = std::string(v->string());
    } else if constexpr (std::is_same_v<T, SharedString>) {
        if (typeOf(v) != JsonKind::string) fail("not a string");
        out = SharedString(v->string());
    } else if constexpr (std::is_same_v<T, Time>) {
        if (state.form == DateForm::iso8601) {
            if (typeOf(v) != JsonKind::string) fail("not a date");
            auto t = parseISO8601(v->string());
            if (!t) fail("badly formed date");
            out = *t;
        } else {
            double s = doubleOf(v, "not a date");
            if (!std::isfinite(s)) fail("badly formed date");
            out = timeFromSecondsSince1970(s);
        }
    } else if constexpr (IsVector<T>::value) {
        if (typeOf(v) != JsonKind::array) fail("not an array");
        out.clear();
        // Room for every element at once: a day's points would otherwise move a dozen times.
        std::size_t count = 0;
        for (const JsonNode *element = v + 1, *end = v->next(); element != end;
             element = element->next())
            ++count;
        out.reserve(count);
        std::size_t index = 0;
        const JsonNode* const end = v->next();
        for (const JsonNode* element = v + 1; element != end; element = element->next()) {
            try {
                decodeInto(element, out.emplace_back(), state, depth + 1);
            } catch (const DecodeError& error) {
                throw DecodeError("[" + std::to_string(index) + "]." + error.what());
            }
            ++index;
        }
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        decodeRecordInto(v, out, state, depth);
    }
}

// One tape per thread: its buffers are kept between documents.
JsonTape& threadJsonTape();

} // namespace detail

template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form, std::string* error) {
    detail::JsonTape& tape = detail::threadJsonTape();
    if (auto syntax = detail::parseJson(tape, text)) {
        if (error) *error = std::move(*syntax);
        return std::nullopt;
    }
    detail::DecodeState state{form};
    std::optional<T> out(std::in_place);
    try {
        detail::decodeInto(tape.nodes.data(), *out, state, 1);
    } catch (const DecodeError& e) {
        if (error) *error = e.what();
        out.reset();
    }
    return out;
}

} // namespace vellicor
