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
#include <vector>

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
    } else if constexpr (std::is_same_v<T, SharedString>) {
        return value.str();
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

namespace detail {

// The compact text of a value, written straight from the records' field lists into `out`, the
// output of `writer`: the same text as the tree of encodeValue dumped compactly, without the
// tree. The library's own writer still writes every number and string, one value at a time.
using JsonWriter = nlohmann::detail::serializer<OrderedJson>;

template <class T>
void writeCompact(std::string& out, JsonWriter& writer, const T& value, DateForm form) {
    if constexpr (IsVector<T>::value) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            writeCompact(out, writer, value[i], form);
        }
        out += ']';
    } else if constexpr (Record<T>) {
        out += '{';
        bool first = true;
        std::apply(
            [&](auto... f) {
                auto put = [&](auto fieldDesc) {
                    const auto& v = value.*(fieldDesc.member);
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (IsOptional<V>::value) {
                        if (!v) return;
                    }
                    if (!first) out += ',';
                    first = false;
                    // Field names are plain words: the library writes them unescaped too.
                    out += '"';
                    out += fieldDesc.name;
                    out += "\":";
                    if constexpr (IsOptional<V>::value)
                        writeCompact(out, writer, *v, form);
                    else
                        writeCompact(out, writer, v, form);
                };
                (put(f), ...);
            },
            T::fields());
        out += '}';
    } else {
        // A number, bool, text or date: the value the tree would hold, dumped alone.
        writer.dump(encodeValue(value, form), false, false, 0);
    }
}

} // namespace detail

// The compact text of a record; absent when a number is not finite. Text is written as it
// stands; any byte that is not UTF-8 becomes U+FFFD rather than failing.
template <class T>
std::optional<std::string> encodeJson(const T& value, DateForm form = DateForm::iso8601) {
    try {
        // Written straight from the field lists, which the app does every few seconds:
        // building the tree first took as long as writing it out.
        std::string out;
        detail::JsonWriter writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                  Json::error_handler_t::replace);
        detail::writeCompact(out, writer, value, form);
        return out;
    } catch (const EncodeError&) {
        return std::nullopt;
    }
}

// ---- decoding -------------------------------------------------------------------------

// How deeply arrays and objects may nest in JSON read from outside (a request line, the
// settings file): far beyond anything the programs exchange, and far short of where copying or
// writing out the tree, which recurse, would run out of stack or memory.
inline constexpr int maxOutsideJsonDepth = 64;

// Parses JSON read from outside into a tree. Text that is not JSON, or that nests arrays and
// objects more than `maxDepth` deep (a top-level object is depth 1), gives a discarded value;
// a document beyond the limit is never built, only read through.
Json parseOutsideJson(std::string_view text, int maxDepth = maxOutsideJsonDepth);

// Parses and decodes a whole document; absent on any failure. When `error` is given it
// receives a short description of the first failure. Defined in model/JsonDecoder.h, which
// the few files that decode a type not instantiated below include.
template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form = DateForm::iso8601,
                            std::string* error = nullptr);

} // namespace vellicor

// The records' codecs are instantiated once, in JsonCodec.cpp: instantiating them in every
// file that reads or writes a snapshot made each of those files take a minute to compile.
namespace vellicor {

struct AgentSession;
struct AppUsage;
struct ListeningPort;
struct MetricPoint;
struct ProcessUsage;
struct SharedSnapshot;
struct Snapshot;

// The records whose codecs JsonCodec.cpp instantiates.
#define VELLICOR_JSON_RECORDS(X)                                                                   \
    X(SharedSnapshot)                                                                              \
    X(Snapshot)                                                                                    \
    X(MetricPoint)                                                                                 \
    X(std::vector<MetricPoint>)                                                                    \
    X(AppUsage)                                                                                    \
    X(std::vector<AppUsage>)                                                                       \
    X(ProcessUsage)                                                                                \
    X(ListeningPort)                                                                               \
    X(AgentSession)

#define VELLICOR_JSON_CODEC(T)                                                                     \
    extern template std::optional<std::string> encodeJson<T>(const T&, DateForm);                  \
    extern template std::optional<T> decodeJson<T>(std::string_view, DateForm, std::string*);      \
    extern template OrderedJson encodeValue<T>(const T&, DateForm);
VELLICOR_JSON_RECORDS(VELLICOR_JSON_CODEC)
#undef VELLICOR_JSON_CODEC

} // namespace vellicor
