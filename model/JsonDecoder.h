#pragma once

// Decoding of the records' JSON form. RapidJSON's event parser reads the text, and each value
// goes straight into its field as it comes, by the records' field lists: no tree and no list
// of the document's values is built. Every field that is not optional is required and may not
// be null, a null or missing optional is absent, unknown keys are ignored (a key given twice:
// the later value stands), integers must be whole numbers that fit their field (2.0 and 1e3
// are whole), floats must be finite, dates take the form of the file. Any failure fails the
// whole value.
//
// The whole text must be JSON, as strict as a parse into a tree would be: the values of
// unknown keys and of fields that failed are read through and held to JSON too, and a text
// that is not JSON is refused as such whatever its fields held before the fault. Numbers
// come from the parser as their text and are read here with std::from_chars, exactly
// (correctly rounded), as a tree parser reads them: RapidJSON's own reading rounds some
// numbers, and its full-precision mode misreads a long fraction of zeros. A whole number
// written without fraction or exponent is a 64-bit integer (none beyond 64 bits is JSON), any
// other a double (none beyond the largest is JSON; one below the smallest is 0).
//
// Included only where a type is decoded that JsonCodec.cpp does not instantiate already.

#include "model/FileBuffer.h"
#include "model/JsonCodec.h"
#include "model/ReadFile.h"
#include "model/Text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
// The parser scans strings and white space 16 bytes at a time where the processor has SSE2.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vellicor {

namespace detail {

// A tree parser refuses documents whose arrays and objects nest deeper than this (a top-level
// object is depth 1).
inline constexpr std::size_t maxJsonDepth = 1024;

// A number as a tree parser holds it.
struct JsonNumber {
    enum class Kind : std::uint8_t { int64, uint64, real } kind = Kind::int64;
    union {
        std::int64_t i = 0;
        std::uint64_t u;
        double d;
    };
};

// A number's text as a tree parser reads it; false for text that is no number to one. The text
// already has JSON's form: an optional minus, digits, then perhaps a fraction and an exponent.
inline bool readJsonNumber(const char* first, const char* last, JsonNumber& number) {
    using Kind = JsonNumber::Kind;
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
            number.kind = Kind::int64;
            number.i = static_cast<std::int64_t>(std::uint64_t(0) - value);
        } else if (value <= largest) {
            number.kind = Kind::int64;
            number.i = static_cast<std::int64_t>(value);
        } else {
            number.kind = Kind::uint64;
            number.u = value;
        }
        return true;
    }
    if (c == last) {
        if (minus) {
            number.kind = Kind::int64;
            return std::from_chars(first, last, number.i).ec == std::errc();
        }
        if (std::from_chars(first, last, number.u).ec != std::errc()) return false;
        number.kind = number.u <= largest ? Kind::int64 : Kind::uint64;
        return true;
    }
    number.kind = Kind::real;
    const auto read = std::from_chars(first, last, number.d);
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
    number.d = minus ? -0.0 : 0.0;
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

// Replaces each number outside a string that a tree parser reads by a zero and spaces, for the
// parser, which refuses some of them.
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
        JsonNumber number;
        if (length > 0 && readJsonNumber(c, c + length, number)) {
            *c = '0';
            std::memset(c + 1, ' ', length - 1);
        }
        c += std::max<std::size_t>(length, 1) - 1;
    }
}

// A number as a double, as a tree parser would give it.
inline double doubleOf(const JsonNumber& number) {
    switch (number.kind) {
    case JsonNumber::Kind::int64:
        return static_cast<double>(number.i);
    case JsonNumber::Kind::uint64:
        return static_cast<double>(number.u);
    case JsonNumber::Kind::real:
        break;
    }
    return number.d;
}

// A number as an integer of type I; why not, when it is none.
template <class I> const char* integerOf(const JsonNumber& number, I& out) {
    using Limits = std::numeric_limits<I>;
    switch (number.kind) {
    case JsonNumber::Kind::uint64:
        if (number.u > static_cast<std::uint64_t>(Limits::max())) return "integer out of range";
        out = static_cast<I>(number.u);
        return nullptr;
    case JsonNumber::Kind::int64: {
        const std::int64_t i = number.i;
        if constexpr (std::is_unsigned_v<I>) {
            if (i < 0) return "negative number for an unsigned field";
            if (static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(Limits::max()))
                return "integer out of range";
        } else {
            if (i < static_cast<std::int64_t>(Limits::min()) ||
                i > static_cast<std::int64_t>(Limits::max()))
                return "integer out of range";
        }
        out = static_cast<I>(i);
        return nullptr;
    }
    case JsonNumber::Kind::real:
        break;
    }
    // A whole number written with a fraction or exponent (2.0, 1e3) still names an integer.
    const double d = number.d;
    if (!std::isfinite(d) || std::trunc(d) != d) return "not a whole number";
    // 2^bits bounds, exact in double; the upper bound is exclusive.
    const double upper = std::ldexp(1.0, Limits::digits);
    const double lower = std::is_unsigned_v<I> ? 0.0 : -upper;
    if (d < lower || d >= upper) return "integer out of range";
    out = static_cast<I>(d);
    return nullptr;
}

// Each text of a record a SharedString of its own.
struct FreshNames {
    SharedString operator()(std::string_view text) const { return SharedString(text); }
};

} // namespace detail

// Decodes the records' JSON form (see the top of this file). `Names` gives the SharedString
// for a text (operator()(std::string_view)): a reader of many texts that repeat (the apps of a
// history file) keeps each once that way. One decoder serves many texts, keeping its buffers.
template <class Names = detail::FreshNames> class JsonDecoder {
public:
    JsonDecoder() { frames_.reserve(16); }

    Names& names() { return names_; }

    // Decodes `text` into `out`. On failure `out` is left partly written and `error`, when
    // given, says why.
    template <class T>
    bool decode(std::string_view text, T& out, DateForm form, std::string* error = nullptr) {
        // The text is parsed in a copy (see parse), kept from text to text.
        form_ = form;
        source_ = text;
        copy_.reserve(text.size() + spare);
        copy_.assign(text);
        copy_.append(spare, '\0');
        if (parse(copy_.data(), text.size(), out, error) != Parse::tooBig) return !failure_;
        // The parser refuses some numbers that a tree parser reads (0e400, a fraction of more
        // than 308 whole digits): parsed again in a copy with every number replaced by a zero
        // and spaces, the numbers are read from the text as given, at the same places.
        out = T{};
        copy_.assign(text);
        copy_.append(spare, '\0');
        detail::renumber(copy_);
        renumbered_ = true;
        const Parse again = parse(copy_.data(), text.size(), out, error);
        renumbered_ = false;
        return again == Parse::done && !failure_;
    }

    // Decodes the file at `path` as `decode` decodes a text, parsed in the buffer it is read
    // into: no copy of the text is made. False, with `error`, when it cannot be read or decoded.
    template <class T>
    bool decodeFile(const std::filesystem::path& path, T& out, DateForm form,
                    std::string* error = nullptr) {
        if (!file_.read(path, spare)) return failed(error, "could not be read");
        form_ = form;
        if (parse(file_.data(), file_.size(), out, error) != Parse::tooBig) return !failure_;
        // The parse changed the text it refused: the numbers it refuses need the text as given.
        out = T{};
        const auto text = readFile(path);
        if (!text) return failed(error, "could not be read");
        return decode(*text, out, form, error);
    }

    // ---- the parser's events
    bool Null() { return value({Kind::null}); }
    bool Bool(bool b) { return value({Kind::boolean, b}); }
    // Numbers come as text alone.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        Value v{Kind::number};
        const char* first = text;
        const char* last = text + length;
        if (renumbered_) {
            first = source_.data() + (text - copyBase_);
            last = first + detail::jsonNumberLength(first, source_.data() + source_.size());
        }
        if (!detail::readJsonNumber(first, last, v.number)) return refuse("a number out of range");
        return value(v);
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        // UTF-8 holds no UTF-16 surrogate: an escaped one standing alone, which the parser
        // lets through as the bytes ED A0..BF xx, is refused with the rest.
        if (!isValidUtf8({text, length})) return refuse("not UTF-8");
        Value v{Kind::string};
        v.text = {text, length};
        return value(v);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        // A key that names a field is plain ASCII.
        if (skip_ == 0) {
            Frame& frame = frames_[top_];
            if (frame.key(frame, {text, length})) return true;
        }
        return isValidUtf8({text, length}) || refuse("not UTF-8");
    }
    bool StartObject() { return start(Kind::object); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(Kind::array); }
    bool EndArray(rapidjson::SizeType) { return end(); }

private:
    enum class Kind : std::uint8_t { null, boolean, number, string, object, array };
    struct Value {
        Kind kind;
        bool b = false;
        detail::JsonNumber number{};
        std::string_view text{}; // a string's
    };
    static bool isContainer(Kind kind) { return kind == Kind::object || kind == Kind::array; }

    // The document itself, an array or a record being read, and where its values go.
    enum class Shape : std::uint8_t { root, array, record };
    struct Frame {
        void* target = nullptr;
        void (*put)(JsonDecoder&, Frame&, const Value&) = nullptr; // one of its values
        bool (*key)(Frame&, std::string_view) = nullptr;           // a record's key: known?
        void (*end)(JsonDecoder&, Frame&) = nullptr;               // a record's end
        Shape shape = Shape::root;
        // The root or an array: a value failed, and the rest are only read through.
        bool broken = false;
        std::uint32_t elements = 0; // an array's elements begun
        std::uint32_t field = 0;    // a record's field of the key just read (count: none)
        std::uint32_t next = 0;     // the field after that one
        std::uint64_t present = 0;  // a record's fields whose last value was not null
        std::uint64_t failed = 0;   // a record's fields whose last value did not decode
        std::string failure;        // why the root or an array failed
        // Why each of a record's fields failed, by field: kept until the record ends, for a
        // later value of the key may stand.
        std::vector<std::string> failures;
    };

    // Past the end of a text the parser needs a zero byte, and its SSE2 scans load aligned
    // 16-byte blocks, the last of which may reach 15 bytes past that.
    static constexpr std::size_t spare = 1 + 16;

    enum class Parse { done, tooBig };

    // Parses the `size` bytes at `text`, followed by `spare` zero bytes, in place: the parser
    // ends and unescapes strings where they lie and hands numbers over as their text there,
    // neither copied again. Sets failure_ and `error` when the text does not decode; tooBig
    // when the parser refused a number too big for it.
    template <class T> Parse parse(char* text, std::size_t size, T& out, std::string* error) {
        constexpr unsigned flags =
            rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        copyBase_ = text;
        failure_ = false;
        refusal_ = nullptr;
        depth_ = 0;
        skip_ = 0;
        top_ = 0;
        if (frames_.empty()) frames_.emplace_back();
        Frame& root = frames_[0];
        root.target = &out;
        root.put = &putRoot<T>;
        root.shape = Shape::root;
        root.broken = false;
        rapidjson::InsituStringStream stream(text);
        const rapidjson::ParseResult result = reader_.Parse<flags>(stream, *this);
        if (result.IsError()) {
            if (result.Code() == rapidjson::kParseErrorNumberTooBig && !renumbered_)
                return Parse::tooBig;
            failed(error, std::string("not JSON: ") +
                              (refusal_ ? refusal_ : rapidjson::GetParseError_En(result.Code())));
        } else if (stream.Tell() != size) {
            // The parser takes a zero byte for the end of the text; JSON holds none anywhere.
            failed(error, "not JSON: a zero byte");
        } else if (frames_[0].broken) {
            failed(error, std::move(frames_[0].failure));
        }
        return Parse::done;
    }

    bool failed(std::string* error, std::string why) {
        failure_ = true;
        if (error) *error = std::move(why);
        return false;
    }

    bool refuse(const char* why) {
        refusal_ = why;
        return false;
    }

    bool value(const Value& v) {
        if (skip_ > 0) {
            skip_ += isContainer(v.kind);
        } else {
            Frame& frame = frames_[top_];
            frame.put(*this, frame, v);
        }
        return true;
    }

    bool start(Kind kind) {
        if (++depth_ > detail::maxJsonDepth) return refuse("nested too deeply");
        return value({kind});
    }

    bool end() {
        --depth_;
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        Frame& frame = frames_[top_--];
        if (frame.end) {
            frame.end(*this, frame);
        } else if (frame.broken) {
            fail(std::move(frame.failure));
        }
        return true;
    }

    // The value just begun goes into `frame`, a frame above the one it came in.
    Frame& open(Shape shape) {
        if (++top_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[top_];
        frame.shape = shape;
        frame.broken = false;
        frame.elements = 0;
        frame.present = 0;
        frame.failed = 0;
        return frame;
    }

    // The value just read into the top frame did not decode.
    void fail(std::string why) {
        Frame& frame = frames_[top_];
        switch (frame.shape) {
        case Shape::record:
            frame.failed |= std::uint64_t(1) << frame.field;
            if (frame.failures.size() < 64) frame.failures.resize(64);
            frame.failures[frame.field] = std::move(why);
            break;
        case Shape::array:
            frame.broken = true;
            frame.failure = "[" + std::to_string(frame.elements - 1) + "]." + why;
            break;
        case Shape::root:
            frame.broken = true;
            frame.failure = std::move(why);
            break;
        }
    }

    // A value of the wrong kind: a container of it is read through.
    void mismatch(const Value& v, const char* why) {
        fail(why);
        if (isContainer(v.kind)) skip_ = 1;
    }

    template <class T> void put(T& out, const Value& v) {
        if constexpr (std::is_same_v<T, bool>) {
            if (v.kind != Kind::boolean) return mismatch(v, "not a bool");
            out = v.b;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (v.kind != Kind::number) return mismatch(v, "not a number");
            const double d = detail::doubleOf(v.number);
            if (!std::isfinite(d)) return fail("number out of range");
            out = static_cast<T>(d);
        } else if constexpr (std::is_integral_v<T>) {
            if (v.kind != Kind::number) return mismatch(v, "not an integer");
            if (const char* why = detail::integerOf(v.number, out)) fail(why);
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (v.kind != Kind::string) return mismatch(v, "not a string");
            // Built at its size and moved in: assigning into the empty string costs twice as much.
            out = std::string(v.text);
        } else if constexpr (std::is_same_v<T, SharedString>) {
            if (v.kind != Kind::string) return mismatch(v, "not a string");
            out = names_(v.text);
        } else if constexpr (std::is_same_v<T, Time>) {
            if (form_ == DateForm::iso8601) {
                if (v.kind != Kind::string) return mismatch(v, "not a date");
                const auto t = parseISO8601(v.text);
                if (!t) return fail("badly formed date");
                out = *t;
            } else {
                if (v.kind != Kind::number) return mismatch(v, "not a date");
                const double seconds = detail::doubleOf(v.number);
                if (!std::isfinite(seconds)) return fail("badly formed date");
                out = timeFromSecondsSince1970(seconds);
            }
        } else if constexpr (IsVector<T>::value) {
            if (v.kind != Kind::array) return mismatch(v, "not an array");
            // Cleared, not made anew: the room of a list read before is kept.
            out.clear();
            Frame& frame = open(Shape::array);
            frame.target = &out;
            frame.put = &putElement<T>;
            frame.key = nullptr;
            frame.end = nullptr;
        } else {
            static_assert(Record<T>, "no JSON form for this type");
            if (v.kind != Kind::object) return mismatch(v, "not an object");
            using Fields = FieldsOf<T>;
            Frame& frame = open(Shape::record);
            frame.target = &out;
            frame.put = &Fields::put;
            frame.key = &Fields::key;
            frame.end = &Fields::end;
            frame.field = Fields::count;
            frame.next = 0;
        }
    }

    template <class T> static void putRoot(JsonDecoder& decoder, Frame& frame, const Value& v) {
        if (frame.broken) return;
        decoder.put(*static_cast<T*>(frame.target), v);
    }

    template <class List>
    static void putElement(JsonDecoder& decoder, Frame& frame, const Value& v) {
        if (frame.broken) {
            decoder.skip_ = isContainer(v.kind);
            return;
        }
        ++frame.elements;
        decoder.put(static_cast<List*>(frame.target)->emplace_back(), v);
    }

    // A record's field list, as the reading of an object needs it.
    template <Record T> struct FieldsOf {
        static constexpr auto list = T::fields();
        static constexpr std::size_t count = std::tuple_size_v<decltype(list)>;
        static_assert(count <= 64, "a record of more than 64 fields");
        static constexpr auto names = std::apply(
            [](auto... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, list);

        template <std::size_t I> static constexpr bool isOptional() {
            return IsOptional<
                std::decay_t<decltype(std::declval<T&>().*(std::get<I>(list).member))>>::value;
        }
        static constexpr std::uint64_t optional = []<std::size_t... I>(std::index_sequence<I...>) {
            return ((std::uint64_t(isOptional<I>()) << I) | ... | 0);
        }
        (std::make_index_sequence<count>{});
        static constexpr std::uint64_t required =
            (count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1) & ~optional;

        // The field a key names, or `count`. The writer puts the keys in field order, leaving
        // out absent optionals, so the fields from the one after the last are tried first.
        static bool key(Frame& frame, std::string_view name) {
            frame.field = count;
            if constexpr (count == 0) return false;
            std::size_t index = frame.next < count ? frame.next : 0;
            for (std::size_t tried = 0; names[index] != name; ++tried) {
                if (tried + 1 == count) return false;
                if (++index == count) index = 0;
            }
            frame.field = static_cast<std::uint32_t>(index);
            frame.next = static_cast<std::uint32_t>(index + 1);
            return true;
        }

        template <std::size_t I>
        static void putField(JsonDecoder& decoder, T& out, const Value& v) {
            auto& slot = out.*(std::get<I>(list).member);
            if constexpr (isOptional<I>())
                decoder.put(slot.emplace(), v);
            else
                decoder.put(slot, v);
        }

        using Putter = void (*)(JsonDecoder&, T&, const Value&);
        static constexpr auto putters = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Putter, count>{&putField<I>...};
        }
        (std::make_index_sequence<count>{});

        static void put(JsonDecoder& decoder, Frame& frame, const Value& v) {
            if (frame.field == count) { // an unknown key's value
                decoder.skip_ = isContainer(v.kind);
                return;
            }
            const std::uint64_t bit = std::uint64_t(1) << frame.field;
            frame.present &= ~bit;
            frame.failed &= ~bit;
            if (v.kind == Kind::null) return;
            frame.present |= bit;
            putters[frame.field](decoder, *static_cast<T*>(frame.target), v);
        }

        // The first field in field order that failed or is missing fails the record.
        static void end(JsonDecoder& decoder, Frame& frame) {
            const std::uint64_t missing = ~frame.present & required;
            if (const std::uint64_t wrong = frame.failed | missing) {
                const auto i = static_cast<std::size_t>(std::countr_zero(wrong));
                decoder.fail(std::string(names[i]) + ": " +
                             (frame.failed >> i & 1 ? frame.failures[i] : "missing"));
                return;
            }
            resetAbsent(*static_cast<T*>(frame.target), ~frame.present & optional);
        }

        static void resetAbsent(T& out, std::uint64_t absent) {
            if (absent == 0) return;
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (
                    [&] {
                        if constexpr (isOptional<I>()) {
                            if (absent >> I & 1) (out.*(std::get<I>(list).member)).reset();
                        }
                    }(),
                    ...);
            }
            (std::make_index_sequence<count>{});
        }
    };

    Names names_{};
    rapidjson::Reader reader_;
    DateForm form_ = DateForm::iso8601;
    std::string_view source_;        // the text as given
    std::string copy_;               // the copy of it being parsed
    FileBuffer file_;                // a file being parsed
    const char* copyBase_ = nullptr; // the start of the bytes being parsed
    bool renumbered_ = false;
    bool failure_ = false;          // the text being parsed does not decode
    const char* refusal_ = nullptr; // why the decoder stopped the parse, if it did
    std::size_t depth_ = 0;         // arrays and objects open
    std::size_t skip_ = 0;          // arrays and objects open that are only read through
    // frames_[0] is the document; frames_[top_] the array or record being read.
    std::vector<Frame> frames_;
    std::size_t top_ = 0;
};

// The calling thread's decoder, which decodeJson and decodeJsonFile use too: its buffers are
// kept between documents.
JsonDecoder<>& threadJsonDecoder();

template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form, std::string* error) {
    std::optional<T> out(std::in_place);
    if (!threadJsonDecoder().decode(text, *out, form, error)) out.reset();
    return out;
}

template <class T>
std::optional<T> decodeJsonFile(const std::filesystem::path& file, DateForm form,
                                std::string* error) {
    std::optional<T> out(std::in_place);
    if (!threadJsonDecoder().decodeFile(file, *out, form, error)) out.reset();
    return out;
}

} // namespace vellicor
