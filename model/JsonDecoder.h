#pragma once

// Decoding of the records' JSON form. The text is parsed by simdjson (a document tree built
// at several hundred megabytes a second) and the tree is walked by each record's field list:
// every field that is not optional is required and may not be null, a null or missing
// optional is absent, unknown keys are ignored (a key given twice: the later value stands),
// integers must be whole numbers that fit their field (2.0 and 1e3 are whole), floats must be
// finite, dates take the form of the file. Any failure fails the whole value.
//
// Included only where a type is decoded that JsonCodec.cpp does not instantiate already.

#include "model/JsonCodec.h"

#include <array>
#include <cmath>
#include <limits>
#include <simdjson.h>
#include <utility>

namespace vellicor {

namespace detail {

using JsonElement = simdjson::dom::element;
using JsonType = simdjson::dom::element_type;

[[noreturn]] inline void fail(std::string_view what) {
    throw DecodeError(std::string(what));
}

inline bool isNumber(JsonElement e) {
    auto t = e.type();
    return t == JsonType::INT64 || t == JsonType::UINT64 || t == JsonType::DOUBLE;
}

inline double numberOf(JsonElement e) {
    switch (e.type()) {
    case JsonType::INT64:
        return static_cast<double>(int64_t(e));
    case JsonType::UINT64:
        return static_cast<double>(uint64_t(e));
    case JsonType::DOUBLE:
        return double(e);
    default:
        fail("not a number");
    }
}

template <class I> I decodeInteger(JsonElement e) {
    using Limits = std::numeric_limits<I>;
    switch (e.type()) {
    case JsonType::UINT64: {
        std::uint64_t u = uint64_t(e);
        if (u > static_cast<std::uint64_t>(Limits::max())) fail("integer out of range");
        return static_cast<I>(u);
    }
    case JsonType::INT64: {
        std::int64_t i = int64_t(e);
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
    case JsonType::DOUBLE: {
        // A whole number written with a fraction or exponent (2.0, 1e3) still names an integer.
        double d = double(e);
        if (!std::isfinite(d) || std::trunc(d) != d) fail("not a whole number");
        // 2^bits bounds, exact in double; the upper bound is exclusive.
        const double upper = std::ldexp(1.0, Limits::digits);
        const double lower = std::is_unsigned_v<I> ? 0.0 : -upper;
        if (d < lower || d >= upper) fail("integer out of range");
        return static_cast<I>(d);
    }
    default:
        fail("not an integer");
    }
}

template <Record T> constexpr std::size_t fieldCount() {
    return std::tuple_size_v<decltype(T::fields())>;
}

template <Record T> constexpr auto fieldNames() {
    return std::apply(
        [](auto... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; },
        T::fields());
}

} // namespace detail

template <class T> T decodeElement(detail::JsonElement e, DateForm form);

template <Record T> T decodeRecordElement(detail::JsonElement e, DateForm form) {
    using namespace detail;
    simdjson::dom::object object;
    if (e.get(object)) fail("not an object");
    constexpr std::size_t count = fieldCount<T>();
    static constexpr auto names = fieldNames<T>();
    std::array<JsonElement, count> values{};
    std::array<bool, count> present{};
    for (auto member : object) {
        for (std::size_t i = 0; i < count; ++i) {
            if (names[i] == member.key) {
                values[i] = member.value;
                present[i] = !member.value.is_null();
                break;
            }
        }
    }
    T out{};
    std::size_t index = 0;
    std::apply(
        [&](auto... f) {
            auto take = [&](auto fieldDesc) {
                auto& slot = out.*(fieldDesc.member);
                using V = std::decay_t<decltype(slot)>;
                const std::size_t i = index++;
                try {
                    if constexpr (IsOptional<V>::value) {
                        if (present[i])
                            slot = decodeElement<typename V::value_type>(values[i], form);
                        else
                            slot.reset();
                    } else {
                        if (!present[i]) fail("missing");
                        slot = decodeElement<V>(values[i], form);
                    }
                } catch (const DecodeError& error) {
                    throw DecodeError(std::string(fieldDesc.name) + ": " + error.what());
                }
            };
            (take(f), ...);
        },
        T::fields());
    return out;
}

template <class T> T decodeElement(detail::JsonElement e, DateForm form) {
    using namespace detail;
    if constexpr (std::is_same_v<T, bool>) {
        if (e.type() != JsonType::BOOL) fail("not a bool");
        return bool(e);
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = numberOf(e);
        if (!std::isfinite(d)) fail("number out of range");
        return d;
    } else if constexpr (std::is_integral_v<T>) {
        return decodeInteger<T>(e);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (e.type() != JsonType::STRING) fail("not a string");
        return std::string(std::string_view(e));
    } else if constexpr (std::is_same_v<T, Time>) {
        if (form == DateForm::iso8601) {
            if (e.type() != JsonType::STRING) fail("not a date");
            auto t = parseISO8601(std::string_view(e));
            if (!t) fail("badly formed date");
            return *t;
        }
        if (!isNumber(e)) fail("not a date");
        double s = numberOf(e);
        if (!std::isfinite(s)) fail("badly formed date");
        return timeFromSecondsSince1970(s);
    } else if constexpr (IsVector<T>::value) {
        simdjson::dom::array array;
        if (e.get(array)) fail("not an array");
        T out;
        out.reserve(array.size());
        std::size_t index = 0;
        for (JsonElement element : array) {
            try {
                out.push_back(decodeElement<typename T::value_type>(element, form));
            } catch (const DecodeError& error) {
                throw DecodeError("[" + std::to_string(index) + "]." + error.what());
            }
            ++index;
        }
        return out;
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        return decodeRecordElement<T>(e, form);
    }
}

namespace detail {
// One parser per thread: it keeps its buffers between documents.
simdjson::dom::parser& threadJsonParser();
} // namespace detail

template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form, std::string* error) {
    detail::JsonElement root;
    if (auto failure = detail::threadJsonParser().parse(text.data(), text.size()).get(root)) {
        if (error) *error = std::string("not JSON: ") + simdjson::error_message(failure);
        return std::nullopt;
    }
    try {
        return decodeElement<T>(root, form);
    } catch (const DecodeError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

} // namespace vellicor
