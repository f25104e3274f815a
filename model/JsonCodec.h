#pragma once

// JSON form of the records: keys are the field names; an absent optional is left out and a
// null or missing optional reads as absent; every other key is required; unknown keys are
// ignored; integers must be whole and fit their field; a float that is not finite cannot be
// written, and then the whole document fails. Failures throw while a document is worked on;
// the encodeJson/decodeJson entry points turn them into an absent result.

#include "model/Record.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vellicor {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// How time fields are written: "snapshot.json" uses ISO 8601, the history files seconds
// since 1970 as a number.
enum class DateForm { iso8601, secondsSince1970 };

struct EncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- encoding -------------------------------------------------------------------------

template <class T> OrderedJson encodeValue(const T& value, DateForm form);

template <Record T> OrderedJson encodeRecord(const T& record, DateForm form) {
    OrderedJson object = OrderedJson::object();
    // Room for every field at once: growing the object one key at a time moves the values
    // already in it again and again, and a large record (a snapshot) is mostly that.
    object.get_ref<OrderedJson::object_t&>().reserve(std::tuple_size_v<decltype(T::fields())>);
    std::apply(
        [&](auto... f) {
            auto put = [&](auto fieldDesc) {
                const auto& v = record.*(fieldDesc.member);
                using V = std::decay_t<decltype(v)>;
                if constexpr (IsOptional<V>::value) {
                    if (v) object[std::string(fieldDesc.name)] = encodeValue(*v, form);
                } else {
                    object[std::string(fieldDesc.name)] = encodeValue(v, form);
                }
            };
            (put(f), ...);
        },
        T::fields());
    return object;
}

template <class T> OrderedJson encodeValue(const T& value, DateForm form) {
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) throw EncodeError("a number that is not finite");
        return static_cast<double>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, Time>) {
        if (form == DateForm::iso8601) return formatISO8601(value);
        return secondsSince1970(value);
    } else if constexpr (IsVector<T>::value) {
        OrderedJson array = OrderedJson::array();
        for (const auto& element : value)
            array.push_back(encodeValue(element, form));
        return array;
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        return encodeRecord(value, form);
    }
}

// Compact (indent -1) or pretty text of a record; absent when a number is not finite.
// Text is written as it stands; any byte that is not UTF-8 becomes U+FFFD rather than failing.
template <class T>
std::optional<std::string> encodeJson(const T& value, DateForm form = DateForm::iso8601,
                                      int indent = -1) {
    try {
        return encodeValue(value, form).dump(indent, ' ', false, Json::error_handler_t::replace);
    } catch (const EncodeError&) {
        return std::nullopt;
    }
}

// ---- decoding -------------------------------------------------------------------------

namespace detail {

[[noreturn]] inline void fail(std::string_view what) {
    throw DecodeError(std::string(what));
}

template <class I> I decodeInteger(const Json& j) {
    using Limits = std::numeric_limits<I>;
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(Limits::max())) fail("integer out of range");
        return static_cast<I>(u);
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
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
    if (j.is_number_float()) {
        // A whole number written with a fraction or exponent (2.0, 1e3) still names an integer.
        double d = j.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) fail("not a whole number");
        // 2^bits bounds, exact in double; the upper bound is exclusive.
        const double upper = std::ldexp(1.0, Limits::digits);
        const double lower = std::is_unsigned_v<I> ? 0.0 : -upper;
        if (d < lower || d >= upper) fail("integer out of range");
        return static_cast<I>(d);
    }
    fail("not an integer");
}

} // namespace detail

template <class T> T decodeValue(const Json& j, DateForm form);

template <Record T> T decodeRecord(const Json& j, DateForm form) {
    if (!j.is_object()) detail::fail("not an object");
    T out{};
    std::apply(
        [&](auto... f) {
            auto take = [&](auto fieldDesc) {
                auto& slot = out.*(fieldDesc.member);
                using V = std::decay_t<decltype(slot)>;
                auto it = j.find(fieldDesc.name);
                bool missing = it == j.end() || it->is_null();
                try {
                    if constexpr (IsOptional<V>::value) {
                        if (missing)
                            slot.reset();
                        else
                            slot = decodeValue<typename V::value_type>(*it, form);
                    } else {
                        if (missing) detail::fail("missing");
                        slot = decodeValue<V>(*it, form);
                    }
                } catch (const DecodeError& e) {
                    throw DecodeError(std::string(fieldDesc.name) + ": " + e.what());
                }
            };
            (take(f), ...);
        },
        T::fields());
    return out;
}

template <class T> T decodeValue(const Json& j, DateForm form) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) detail::fail("not a bool");
        return j.get<bool>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) detail::fail("not a number");
        double d = j.get<double>();
        if (!std::isfinite(d)) detail::fail("number out of range");
        return d;
    } else if constexpr (std::is_integral_v<T>) {
        return detail::decodeInteger<T>(j);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) detail::fail("not a string");
        return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Time>) {
        if (form == DateForm::iso8601) {
            if (!j.is_string()) detail::fail("not a date");
            auto t = parseISO8601(j.get_ref<const std::string&>());
            if (!t) detail::fail("badly formed date");
            return *t;
        }
        if (!j.is_number()) detail::fail("not a date");
        double s = j.get<double>();
        if (!std::isfinite(s)) detail::fail("badly formed date");
        return timeFromSecondsSince1970(s);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) detail::fail("not an array");
        T out;
        out.reserve(j.size());
        size_t index = 0;
        for (const auto& element : j) {
            try {
                out.push_back(decodeValue<typename T::value_type>(element, form));
            } catch (const DecodeError& e) {
                throw DecodeError("[" + std::to_string(index) + "]." + e.what());
            }
            ++index;
        }
        return out;
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        return decodeRecord<T>(j, form);
    }
}

// Parses and decodes a whole document; absent on any failure. When `error` is given it
// receives a short description of the first failure.
template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form = DateForm::iso8601,
                            std::string* error = nullptr) {
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    try {
        return decodeValue<T>(j, form);
    } catch (const DecodeError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

} // namespace vellicor
