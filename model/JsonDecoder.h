#pragma once

// Decoding of the records' JSON form. The text is read by simdjson's On Demand parser: one
// pass over the text that decodes each value where it lies, straight into the record, with no
// document tree in between. The values are walked by each record's field list: every field
// that is not optional is required and may not be null, a null or missing optional is absent,
// unknown keys are ignored (a key given twice: the later value stands), integers must be whole
// numbers that fit their field (2.0 and 1e3 are whole), floats must be finite, dates take the
// form of the file. Any failure fails the whole value.
//
// The whole text must be JSON, as strict as a parse into a tree would be: the values of
// unknown keys are checked as they are passed over, and so are the rest of the text when a
// value that a later key replaced could not be decoded.
//
// Included only where a type is decoded that JsonCodec.cpp does not instantiate already.

#include "model/JsonCodec.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <simdjson.h>
#include <utility>

namespace vellicor {

namespace detail {

namespace od = simdjson::ondemand;
using JsonValue = od::value;

// The text itself is not JSON: the whole document fails, whatever a later key holds.
struct JsonSyntaxError : DecodeError {
    using DecodeError::DecodeError;
};

// A tree parser refuses documents nested deeper than this; so does the walk over unknown keys.
inline constexpr std::size_t maxJsonDepth = simdjson::DEFAULT_MAX_DEPTH;

[[noreturn]] inline void fail(std::string_view what) {
    throw DecodeError(std::string(what));
}

[[noreturn]] inline void failSyntax(simdjson::error_code code) {
    throw JsonSyntaxError(std::string("not JSON: ") + simdjson::error_message(code));
}

// The value of a step that only fails on text that is not JSON.
template <class V> V take(simdjson::simdjson_result<V>&& result) {
    V value{};
    if (auto code = std::move(result).get(value)) failSyntax(code);
    return value;
}

inline od::json_type typeOf(JsonValue& v) {
    return take(v.type());
}

// The state of one document: its date form, and whether a value was left unread because it
// could not be decoded while a later key may still stand in for it.
struct DecodeState {
    DateForm form;
    bool unread = false;
};

// A number as the text writes it: a whole number that fits 64 bits, or any other as a double.
struct JsonNumber {
    od::number_type type;
    union {
        std::int64_t i;
        std::uint64_t u;
        double d;
    };

    double asDouble() const {
        switch (type) {
        case od::number_type::signed_integer:
            return static_cast<double>(i);
        case od::number_type::unsigned_integer:
            return static_cast<double>(u);
        case od::number_type::floating_point_number:
            break;
        }
        return d;
    }
};

// Read by its type first: the library's one-step number read gives 0 for a fraction of more
// than 19 digits (simdjson 3.0).
inline JsonNumber readNumber(JsonValue& v) {
    JsonNumber n{take(v.get_number_type()), {}};
    switch (n.type) {
    case od::number_type::signed_integer:
        n.i = take(v.get_int64());
        break;
    case od::number_type::unsigned_integer:
        n.u = take(v.get_uint64());
        break;
    case od::number_type::floating_point_number:
        n.d = take(v.get_double());
        break;
    }
    return n;
}

// simdjson 3.0 misreads a number that begins "0." when more than 19 digits follow the zeros
// after the point: the digits overflow the integer it gathers them in, unnoticed, and
// 0.52238229766482303241191 reads as 0.000154... A token that may be such a number (it runs
// on to the next comma or bracket, so it can only be longer) is read by std::from_chars
// instead, after a check of JSON's form (from_chars also takes "0.", "0.5e" or "0.5x"). Every
// other number, the "0.0" the writer puts for no energy among them, is left to simdjson,
// which reads it right and, here, faster than from_chars. Gives the token of a number that
// may be misread, none for any other.
inline std::optional<std::string_view> misreadBySimdjson(JsonValue& v) {
    // The first two bytes are readable: a number lies in an object or array, which a bracket
    // closes, and padding follows the text.
    const char* text = v.raw_json_token().data();
    text += *text == '-';
    if (text[0] != '0' || text[1] != '.') return std::nullopt;
    const std::string_view token = v.raw_json_token();
    const std::size_t sign = token[0] == '-';
    if (token.size() <= sign + 2 + 19) return std::nullopt;
    return token;
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number whose token misreadBySimdjson gave; text that is not a number, and one below the
// smallest double, are still left to simdjson (which refuses the one and reads the other as 0).
inline JsonNumber readFraction(JsonValue& v, std::string_view token) {
    const char* const first = token.data();
    const char* const last = first + token.size();
    const char* const point = first + (*first == '-') + 1;
    JsonNumber n{od::number_type::floating_point_number, {}};
    if (point + 1 == last || !isDigit(point[1])) return readNumber(v);
    const auto read = std::from_chars(first, last, n.d);
    // The token runs up to the next comma or bracket: the number, then white space alone.
    const bool ends = read.ptr == last || *read.ptr == ' ' || *read.ptr == '\t' ||
                      *read.ptr == '\n' || *read.ptr == '\r';
    if (read.ec != std::errc() || !ends) return readNumber(v);
    return n;
}

inline JsonNumber numberOf(JsonValue& v, std::string_view notNumber) {
    if (typeOf(v) != od::json_type::number) fail(notNumber);
    if (const auto token = misreadBySimdjson(v)) return readFraction(v, *token);
    return readNumber(v);
}

// A number as a double, as a tree parser would give it: a whole number written without
// fraction or exponent is read as a 64-bit integer first.
inline double doubleOf(JsonValue& v, std::string_view notNumber) {
    if (typeOf(v) != od::json_type::number) fail(notNumber);
    if (const auto token = misreadBySimdjson(v)) return readFraction(v, *token).d;
    const char* text = v.raw_json_token().data();
    double d = 0;
    if (v.get_double().get(d)) return readNumber(v).asDouble();
    // Read straight as a double, a whole number differs only at 0 (-0 is the integer 0) and
    // beyond 64 bits (no integer: not JSON to a tree parser).
    if (d != 0 && std::fabs(d) < 9.2e18) return d;
    const char* end = text + (*text == '-');
    while (*end >= '0' && *end <= '9')
        ++end;
    if (*end == '.' || *end == 'e' || *end == 'E') return d;
    if (*text == '-') {
        std::int64_t i = 0;
        if (std::from_chars(text, end, i).ec != std::errc()) failSyntax(simdjson::NUMBER_ERROR);
        return static_cast<double>(i);
    }
    std::uint64_t u = 0;
    if (std::from_chars(text, end, u).ec != std::errc()) failSyntax(simdjson::NUMBER_ERROR);
    return static_cast<double>(u);
}

// Reads a value and all it holds, only to check that it is JSON.
inline void checkValue(JsonValue v, std::size_t depth) {
    switch (typeOf(v)) {
    case od::json_type::array: {
        if (depth > maxJsonDepth) failSyntax(simdjson::DEPTH_ERROR);
        for (auto element : take(v.get_array()))
            checkValue(take(std::move(element)), depth + 1);
        break;
    }
    case od::json_type::object: {
        if (depth > maxJsonDepth) failSyntax(simdjson::DEPTH_ERROR);
        for (auto member : take(v.get_object())) {
            od::field field = take(std::move(member));
            take(field.unescaped_key());
            checkValue(field.value(), depth + 1);
        }
        break;
    }
    case od::json_type::number:
        readNumber(v);
        break;
    case od::json_type::string:
        take(v.get_string());
        break;
    case od::json_type::boolean:
        take(v.get_bool());
        break;
    case od::json_type::null:
        if (!take(v.is_null())) failSyntax(simdjson::N_ATOM_ERROR);
        break;
    }
}

template <class I> I decodeInteger(JsonValue& v) {
    using Limits = std::numeric_limits<I>;
    // The common case first: digits alone that fit the field. Any other text is left unread
    // by this step and taken by the full rules below.
    if (typeOf(v) == od::json_type::number) {
        if constexpr (std::is_unsigned_v<I>) {
            std::uint64_t u = 0;
            if (!v.get_uint64().get(u)) {
                if (u > static_cast<std::uint64_t>(Limits::max())) fail("integer out of range");
                return static_cast<I>(u);
            }
        } else {
            std::int64_t i = 0;
            if (!v.get_int64().get(i)) {
                if (i < static_cast<std::int64_t>(Limits::min()) ||
                    i > static_cast<std::int64_t>(Limits::max()))
                    fail("integer out of range");
                return static_cast<I>(i);
            }
        }
    }
    const JsonNumber n = numberOf(v, "not an integer");
    switch (n.type) {
    case od::number_type::unsigned_integer: {
        const std::uint64_t u = n.u;
        if (u > static_cast<std::uint64_t>(Limits::max())) fail("integer out of range");
        return static_cast<I>(u);
    }
    case od::number_type::signed_integer: {
        const std::int64_t i = n.i;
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
    case od::number_type::floating_point_number:
        break;
    }
    // A whole number written with a fraction or exponent (2.0, 1e3) still names an integer.
    const double d = n.d;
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

    // Each name with its closing quote as the first bytes of a 64-bit word, and the mask of
    // those bytes (0 for a name too long for that, compared byte by byte instead).
    struct Key {
        std::uint64_t word = 0;
        std::uint64_t mask = 0;
    };
    static constexpr std::array<Key, count> keys = [] {
        std::array<Key, count> out{};
        for (std::size_t i = 0; i < count; ++i) {
            if (names[i].size() >= 8) continue;
            for (std::size_t k = 0; k <= names[i].size(); ++k) {
                const auto byte = k < names[i].size() ? static_cast<unsigned char>(names[i][k])
                                                      : static_cast<unsigned char>('"');
                out[i].word |= std::uint64_t(byte) << (8 * k);
                out[i].mask |= std::uint64_t(0xff) << (8 * k);
            }
        }
        return out;
    }();

    // The key as it lies in the text (after its opening quote; the padding behind the text
    // makes the eight bytes readable) is the name of field `i` and ends there.
    static bool isNamed(const char* raw, std::size_t i) {
        if (keys[i].mask != 0) {
            std::uint64_t word;
            std::memcpy(&word, raw, sizeof word);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            return (word & keys[i].mask) == keys[i].word;
        }
        const std::string_view name = names[i];
        return std::memcmp(raw, name.data(), name.size()) == 0 && raw[name.size()] == '"';
    }

    // The index of the field the key names, or `count` for a key the record does not know.
    // The writer puts the keys in field order, so the field after the last one is tried first.
    static std::size_t indexOf(od::field& field, std::size_t next) {
        const char* raw = field.key().raw();
        if (next < count && isNamed(raw, next)) return next;
        for (std::size_t i = 0; i < count; ++i)
            if (isNamed(raw, i)) return i;
        // The field names hold no backslash, so only a key written with escapes can still match.
        const std::string_view key = take(field.unescaped_key());
        for (std::size_t i = 0; i < count; ++i)
            if (names[i] == key) return i;
        return count;
    }

    template <std::size_t I>
    static void decodeField(JsonValue& v, T& out, DecodeState& state, std::size_t depth) {
        auto& slot = out.*(std::get<I>(list).member);
        using V = std::decay_t<decltype(slot)>;
        if constexpr (IsOptional<V>::value)
            decodeInto(v, slot.emplace(), state, depth);
        else
            decodeInto(v, slot, state, depth);
    }

    using Decoder = void (*)(JsonValue&, T&, DecodeState&, std::size_t);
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
    if (typeOf(v) != od::json_type::object) fail("not an object");
    std::uint64_t present = 0; // the field's last value was not null
    std::uint64_t failed = 0;  // the field's last value did not decode
    std::unique_ptr<std::array<std::string, count>> failures;

    std::size_t next = 0;
    for (auto member : take(v.get_object())) {
        od::field field = take(std::move(member));
        const std::size_t index = Fields::indexOf(field, next);
        JsonValue value = field.value();
        if (index == count) {
            checkValue(value, depth + 1);
            continue;
        }
        next = index + 1;
        const std::uint64_t bit = std::uint64_t(1) << index;
        present &= ~bit;
        failed &= ~bit;
        if (typeOf(value) == od::json_type::null) {
            if (!take(value.is_null())) failSyntax(simdjson::N_ATOM_ERROR);
            continue;
        }
        present |= bit;
        try {
            Fields::decoders[index](value, out, state, depth + 1);
        } catch (const JsonSyntaxError&) {
            throw;
        } catch (const DecodeError& error) {
            // Kept until the object ends: a later value of the key may stand.
            if (!failures) failures = std::make_unique<std::array<std::string, count>>();
            failed |= bit;
            (*failures)[index] = error.what();
            state.unread = true;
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
        if (typeOf(v) != od::json_type::boolean) fail("not a bool");
        out = take(v.get_bool());
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = doubleOf(v, "not a number");
        if (!std::isfinite(d)) fail("number out of range");
        out = d;
    } else if constexpr (std::is_integral_v<T>) {
        out = decodeInteger<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (typeOf(v) != od::json_type::string) fail("not a string");
        // Built at its size and moved in: assigning into the empty string costs twice as much.
        out = std::string(take(v.get_string()));
    } else if constexpr (std::is_same_v<T, SharedString>) {
        if (typeOf(v) != od::json_type::string) fail("not a string");
        out = SharedString(take(v.get_string()));
    } else if constexpr (std::is_same_v<T, Time>) {
        if (state.form == DateForm::iso8601) {
            if (typeOf(v) != od::json_type::string) fail("not a date");
            auto t = parseISO8601(take(v.get_string()));
            if (!t) fail("badly formed date");
            out = *t;
        } else {
            double s = doubleOf(v, "not a date");
            if (!std::isfinite(s)) fail("badly formed date");
            out = timeFromSecondsSince1970(s);
        }
    } else if constexpr (IsVector<T>::value) {
        if (typeOf(v) != od::json_type::array) fail("not an array");
        out.clear();
        std::size_t index = 0;
        for (auto element : take(v.get_array())) {
            JsonValue value = take(std::move(element));
            try {
                decodeInto(value, out.emplace_back(), state, depth + 1);
            } catch (const JsonSyntaxError&) {
                throw;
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

// Nothing but white space follows the root value.
inline bool atEnd(od::document& document) {
    const char* location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

// Reads the whole document again only to check that it is JSON.
inline void checkDocument(od::document& document) {
    if (take(document.is_scalar())) {
        switch (take(document.type())) {
        case od::json_type::number:
            switch (take(document.get_number_type())) {
            case od::number_type::signed_integer:
                take(document.get_int64());
                break;
            case od::number_type::unsigned_integer:
                take(document.get_uint64());
                break;
            case od::number_type::floating_point_number:
                take(document.get_double());
                break;
            }
            break;
        case od::json_type::string:
            take(document.get_string());
            break;
        case od::json_type::boolean:
            take(document.get_bool());
            break;
        default:
            if (!take(document.is_null())) failSyntax(simdjson::N_ATOM_ERROR);
            break;
        }
    } else {
        checkValue(take(document.get_value()), 1);
    }
    if (!atEnd(document)) failSyntax(simdjson::TRAILING_CONTENT);
}

} // namespace detail

// Decodes one document that lies in `data` with `capacity` bytes readable from there
// (at least `length` + simdjson::SIMDJSON_PADDING) into `out`, with `parser`, which keeps its
// buffers from one document to the next. False on any failure; `out` is then unspecified.
template <class T>
bool decodeJsonInto(simdjson::ondemand::parser& parser, const char* data, std::size_t length,
                    std::size_t capacity, T& out, DateForm form, std::string* error = nullptr) {
    using namespace detail;
    DecodeState state{form};
    auto report = [&](std::string what) {
        if (error) *error = std::move(what);
        return false;
    };
    auto checkAgain = [&]() -> std::optional<std::string> {
        od::document again;
        if (auto code = parser.iterate(data, length, capacity).get(again))
            return std::string("not JSON: ") + simdjson::error_message(code);
        try {
            checkDocument(again);
        } catch (const DecodeError& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    };
    try {
        od::document document;
        if (auto code = parser.iterate(data, length, capacity).get(document)) failSyntax(code);
        if (take(document.is_scalar())) {
            state.unread = true;
            fail(Record<T> ? "not an object" : "not an array");
        }
        decodeInto(take(document.get_value()), out, state, 1);
        if (!atEnd(document)) failSyntax(simdjson::TRAILING_CONTENT);
    } catch (const JsonSyntaxError& e) {
        return report(e.what());
    } catch (const DecodeError& e) {
        // Text that is not JSON may lie past the value that did not decode; that is the failure
        // then.
        if (error) {
            if (auto syntax = checkAgain()) return report(std::move(*syntax));
        }
        return report(e.what());
    }
    if (state.unread) {
        if (auto syntax = checkAgain()) return report(std::move(*syntax));
    }
    return true;
}

namespace detail {
// One parser per thread, with the room to copy a document into with padding behind it: both
// keep their buffers between documents.
struct ThreadJsonParser {
    simdjson::ondemand::parser parser;
    std::string padded;
};
ThreadJsonParser& threadJsonParser();
} // namespace detail

template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form, std::string* error) {
    detail::ThreadJsonParser& thread = detail::threadJsonParser();
    // The parser reads up to SIMDJSON_PADDING bytes past the text; a view may end anywhere.
    thread.padded.assign(text);
    thread.padded.append(simdjson::SIMDJSON_PADDING, '\0');
    std::optional<T> out(std::in_place);
    if (!decodeJsonInto(thread.parser, thread.padded.data(), text.size(), thread.padded.size(),
                        *out, form, error))
        out.reset();
    return out;
}

} // namespace vellicor
