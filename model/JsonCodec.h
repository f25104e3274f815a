#pragma once

// JSON form of the records: keys are the field names; an absent optional is left out and a
// null or missing optional reads as absent; every other key is required; unknown keys are
// ignored; integers must be whole and fit their field; a float that is not finite cannot be
// written, and then the whole document fails. Failures throw while a document is worked on;
// the encodeJson/decodeJson entry points turn them into an absent result.
//
// The libraries, one role each: nlohmann json writes the records (encodeJson) and is the tree
// of small JSON from outside (parseOutsideJson: MCP requests, settings, tool output), through
// its public API alone; RapidJSON, headers alone, reads every record the app publishes and
// stores (JsonDecoder and decodeJson, in JsonDecoder.h: the snapshot and the history files),
// so that tavry and tavry-mcp start without loading a shared library.

#include "model/Record.h"

#include <cmath>
#include <filesystem>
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
                // Appended, not looked up: the field names are distinct.
                auto& members = object.get_ref<OrderedJson::object_t&>();
                if constexpr (IsOptional<V>::value) {
                    if (v) members.emplace_back(fieldDesc.name, encodeValue(*v, form));
                } else {
                    members.emplace_back(fieldDesc.name, encodeValue(v, form));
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

// The compact text, written with the library's public API without building the record's
// tree, which took as long to build as to write out. One walk over the field lists writes the
// braces, brackets and keys into a skeleton, with the bools, the dates in ISO 8601 and the texts
// that need no escaping, which the library writes as they stand. Numbers and the other texts
// are handed to a flat array that the library dumps a few dozen values at a time (numbers
// are held in place, so a batch costs no allocation but its texts'), and their text is set
// into its place afterwards: byte for byte what dumping the record's tree gives.
class CompactWriter {
public:
    // Starts a text, keeping the buffers of the one before.
    void reset() {
        skeleton_.clear();
        places_.clear();
        dumps_.clear();
        // A text given up on (a number not finite) may have left values behind.
        batch_.get_ref<OrderedJson::array_t&>().clear();
        batch_.get_ref<OrderedJson::array_t&>().reserve(batchSize);
    }

    template <class T> void write(const T& value, DateForm form) {
        if constexpr (IsVector<T>::value) {
            skeleton_ += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) skeleton_ += ',';
                write(value[i], form);
            }
            skeleton_ += ']';
        } else if constexpr (Record<T>) {
            skeleton_ += '{';
            bool first = true;
            std::apply(
                [&](auto... f) {
                    auto put = [&](auto fieldDesc) {
                        const auto& v = value.*(fieldDesc.member);
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (IsOptional<V>::value) {
                            if (!v) return;
                        }
                        if (!first) skeleton_ += ',';
                        first = false;
                        // Field names are plain words: the library writes them unescaped too.
                        skeleton_ += '"';
                        skeleton_ += fieldDesc.name;
                        skeleton_ += "\":";
                        if constexpr (IsOptional<V>::value)
                            write(*v, form);
                        else
                            write(v, form);
                    };
                    (put(f), ...);
                },
                T::fields());
            skeleton_ += '}';
        } else if constexpr (std::is_same_v<T, bool>) {
            skeleton_ += value ? "true" : "false";
        } else if constexpr (std::is_arithmetic_v<T>) {
            toLibrary(encodeValue(value, form));
        } else if constexpr (std::is_same_v<T, Time>) {
            if (form == DateForm::secondsSince1970) {
                toLibrary(secondsSince1970(value));
            } else {
                // Digits, dashes, colons and letters: written as they stand.
                skeleton_ += '"';
                skeleton_ += formatISO8601(value);
                skeleton_ += '"';
            }
        } else if constexpr (std::is_same_v<T, SharedString>) {
            writeText(value.view());
        } else {
            static_assert(std::is_same_v<T, std::string>, "no JSON form for this type");
            writeText(value);
        }
    }

    // The text, with the values in their places.
    std::string finish() {
        flush();
        std::size_t size = skeleton_.size();
        for (const auto& dump : dumps_)
            size += dump.size();
        std::string out;
        out.reserve(size);
        std::size_t from = 0, dump = 0;
        std::size_t at = 1; // in dumps_[dump], past its '[' or a comma
        for (std::size_t place : places_) {
            out.append(skeleton_, from, place - from);
            from = place;
            if (at == dumps_[dump].size()) {
                ++dump;
                at = 1;
            }
            const std::string& values = dumps_[dump];
            const std::size_t end = valueEnd(values, at);
            out.append(values, at, end - at);
            at = end + 1;
        }
        out.append(skeleton_, from);
        return out;
    }

private:
    // A text that the library writes as it stands (printable ASCII but for quotes and
    // backslashes, as most names and paths are) goes straight in; any other is left to the
    // library, which escapes it and replaces bytes that are not UTF-8.
    void writeText(std::string_view text) {
        bool plain = true;
        for (char c : text)
            plain &= c >= 0x20 && c != '"' && c != '\\' && c != '\x7f';
        if (plain) {
            skeleton_ += '"';
            skeleton_ += text;
            skeleton_ += '"';
            return;
        }
        toLibrary(std::string(text));
    }

    template <class V> void toLibrary(V&& v) {
        places_.push_back(skeleton_.size());
        auto& batch = batch_.get_ref<OrderedJson::array_t&>();
        batch.emplace_back(std::forward<V>(v));
        // Dumped in batches: the texts copied into the array are freed while still fresh,
        // rather than a whole snapshot's of them held at once.
        if (batch.size() == batchSize) flush();
    }

    static constexpr std::size_t batchSize = 64;

    void flush() {
        if (batch_.empty()) return;
        dumps_.push_back(batch_.dump(-1, ' ', false, Json::error_handler_t::replace));
        batch_.get_ref<OrderedJson::array_t&>().clear();
    }

    // The end of the value text that starts at `at` in a dumped array of values.
    static std::size_t valueEnd(const std::string& values, std::size_t at) {
        if (values[at] != '"') {
            // Numbers and bools hold no comma or bracket.
            std::size_t end = at;
            while (values[end] != ',' && values[end] != ']')
                ++end;
            return end;
        }
        // A text ends at the first quote after an even count of backslashes.
        for (std::size_t end = at + 1;; ++end) {
            end = values.find('"', end);
            std::size_t backslashes = 0;
            while (values[end - 1 - backslashes] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0) return end + 1;
        }
    }

    std::string skeleton_;
    std::vector<std::size_t> places_; // where each value goes in the skeleton
    OrderedJson batch_ = OrderedJson::array();
    std::vector<std::string> dumps_; // the batches dumped, each an array of values
};

// One writer per thread, its buffers kept from text to text.
CompactWriter& threadCompactWriter();

} // namespace detail

// The compact text of a record; absent when a number is not finite. Text is written as it
// stands; any byte that is not UTF-8 becomes U+FFFD rather than failing.
template <class T>
std::optional<std::string> encodeJson(const T& value, DateForm form = DateForm::iso8601) {
    try {
        detail::CompactWriter& writer = detail::threadCompactWriter();
        writer.reset();
        writer.write(value, form);
        return writer.finish();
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

// Reads and decodes a whole file, parsed where it is read: absent when it cannot be read or
// decoded.
template <class T>
std::optional<T> decodeJsonFile(const std::filesystem::path& file,
                                DateForm form = DateForm::iso8601, std::string* error = nullptr);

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
    extern template std::optional<T> decodeJsonFile<T>(const std::filesystem::path&, DateForm,     \
                                                       std::string*);                              \
    extern template OrderedJson encodeValue<T>(const T&, DateForm);
VELLICOR_JSON_RECORDS(VELLICOR_JSON_CODEC)
#undef VELLICOR_JSON_CODEC

} // namespace vellicor
