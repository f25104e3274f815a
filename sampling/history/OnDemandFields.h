#pragma once

// The history files' fast reading (AppBucketDecoder, MetricDayDecoder): a record read straight
// off the text with simdjson's On Demand parser, driven by its field list as the records'
// general JSON rules (model/JsonDecoder.h) are, so the files' form is described once. It takes
// only the form the app writes (every key known, once each, dates in seconds since 1970) and
// gives up on anything else, which the general rules then take or refuse; where it reads a
// text, it reads the values those rules read.

#include "model/Record.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <simdjson.h>
#include <string_view>
#include <tuple>
#include <utility>

namespace vellicor {

namespace od = simdjson::ondemand;

// Whether a key, by its raw text (`key` points past its opening quote, and the document's
// padding lies behind it), is `name` written without escapes.
inline bool isJsonKey(const char* key, std::string_view name) {
    return std::memcmp(key, name.data(), name.size()) == 0 && key[name.size()] == '"';
}

// A number read for a field that holds a double, as the general rules read it: simdjson's
// reading, except where that could differ from what a tree parser gives. The On Demand reader
// of Debian's simdjson (3.0.1) misreads a "0." followed by more than 19 digits, as small
// figures written in full are (0.0082104124118499772966567 reads as 1.6e-06): such a number is
// read again exactly with std::from_chars (AppBucketDecoderTest's number tables hold cases).
// A number beyond 64-bit integers, or not finite, is left to the general decoder (false).
inline bool readJsonDouble(od::value& v, double& out) {
    const std::string_view token = v.raw_json_token();
    double d = 0;
    if (v.get_double().get(d)) return false;
    const std::size_t sign = !token.empty() && token[0] == '-';
    if (token.size() > sign + 21 && token[sign] == '0' && token[sign + 1] == '.') {
        // simdjson took the text for a number, so it is one up to the first white space.
        const auto read = std::from_chars(token.data(), token.data() + token.size(), d);
        if (read.ec != std::errc()) return false;
        out = d;
        return true;
    }
    if (d != 0) {
        out = d;
        return std::fabs(d) < 9.2e18;
    }
    // A zero written as an integer ("0", "-0") is the integer 0; "-0.0" keeps its sign.
    std::size_t at = sign;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9')
        ++at;
    const bool fraction =
        at < token.size() && (token[at] == '.' || token[at] == 'e' || token[at] == 'E');
    out = fraction ? d : 0.0;
    return true;
}

// Whether nothing but white space follows the document's value.
inline bool atJsonEnd(od::document& document) {
    const char* location = nullptr;
    return document.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

// Reads values of the history records. `Names` gives the SharedString for a text
// (operator()(std::string_view)): the reader of a day file shares the apps' ids and names
// between its buckets that way.
template <class Names> struct OnDemandRecords {
    Names& names;

    template <class T> bool read(od::value& v, T& out) {
        if constexpr (std::is_same_v<T, bool>) {
            return !v.get_bool().get(out);
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (!readJsonDouble(v, d)) return false;
            out = static_cast<T>(d);
            return true;
        } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
            std::uint64_t u = 0;
            if (v.get_uint64().get(u) || u > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(u);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            std::int64_t i = 0;
            if (v.get_int64().get(i) || i < std::numeric_limits<T>::min() ||
                i > std::numeric_limits<T>::max())
                return false;
            out = static_cast<T>(i);
            return true;
        } else if constexpr (std::is_same_v<T, SharedString>) {
            std::string_view text;
            if (v.get_string().get(text)) return false;
            out = names(text);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            std::string_view text;
            if (v.get_string().get(text)) return false;
            out.assign(text);
            return true;
        } else if constexpr (std::is_same_v<T, Time>) {
            double seconds = 0;
            if (!readJsonDouble(v, seconds)) return false;
            out = timeFromSecondsSince1970(seconds);
            return true;
        } else if constexpr (IsVector<T>::value) {
            od::array array;
            if (v.get_array().get(array)) return false;
            // Cleared, not made anew: the room of a list read before is kept.
            out.clear();
            for (auto element : array) {
                od::value value;
                if (std::move(element).get(value) || !read(value, out.emplace_back())) return false;
            }
            return true;
        } else {
            static_assert(Record<T>, "no JSON form for this type");
            od::object object;
            return !v.get_object().get(object) && readRecord(object, out);
        }
    }

    template <Record T> bool readRecord(od::object object, T& out) {
        using Fields = FieldsOf<T>;
        std::uint64_t seen = 0;
        std::size_t next = 0;
        for (auto member : object) {
            od::field field;
            if (std::move(member).get(field)) return false;
            const std::size_t index = Fields::indexOf(field.key().raw(), next);
            if (index == Fields::count || (seen >> index & 1)) return false;
            seen |= std::uint64_t(1) << index;
            next = index + 1;
            if (!Fields::readers[index](*this, field.value(), out)) return false;
        }
        if ((seen & Fields::required) != Fields::required) return false;
        Fields::resetAbsent(out, ~seen & Fields::optional);
        return true;
    }

private:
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
            ((count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1) & ~optional);

        // The field a key names by its raw text, or `count`; the app writes the keys in field
        // order, so the one after the last is tried first. A key with escapes is none.
        static std::size_t indexOf(const char* key, std::size_t next) {
            if (next < count && isJsonKey(key, names[next])) return next;
            for (std::size_t i = 0; i < count; ++i)
                if (isJsonKey(key, names[i])) return i;
            return count;
        }

        template <std::size_t I>
        static bool readField(OnDemandRecords& reader, od::value& v, T& out) {
            auto& slot = out.*(std::get<I>(list).member);
            if constexpr (isOptional<I>()) {
                // Null and a missing key are both absent.
                bool null = false;
                if (v.is_null().get(null)) return false;
                if (null) {
                    slot.reset();
                    return true;
                }
                return reader.read(v, slot.emplace());
            } else {
                return reader.read(v, slot);
            }
        }

        using Reader = bool (*)(OnDemandRecords&, od::value&, T&);
        static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Reader, count>{&readField<I>...};
        }
        (std::make_index_sequence<count>{});

        static void resetAbsent(T& out, std::uint64_t absent) {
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
};

} // namespace vellicor
