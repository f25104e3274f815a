#pragma once

// JSON form of the records: keys are the field names; an absent optional is left out and a
// null or missing optional reads as absent; every other key is required; unknown keys are
// ignored; integers must be whole and fit their field; a float that is not finite cannot be
// written, and then the whole document fails. Failures throw while a document is worked on;
// the encodeJson/decodeJson entry points turn them into an absent result.

#include "model/Record.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// ---- decoding straight from the text ------------------------------------------------
//
// decodeJson reads the text as a stream of parser events and fills the records as the
// events arrive, with the rules of decodeValue above, so no document tree is built: reading
// a full "snapshot.json" costs a third of parsing it into a tree and walking that. A key
// given twice is read twice; the later value stands (a first value that fails still fails).

namespace detail {

struct StreamOps;

// Where the next value goes, and how to read it.
struct StreamSlot {
    void* target = nullptr;
    const StreamOps* ops = nullptr;
};

// One scalar event of the parser.
struct StreamScalar {
    enum class Type { null, boolean, integer, unsignedInteger, floating, string } type;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double floating = 0;
    std::string* string = nullptr;
};

struct StreamOps {
    enum class Kind { scalar, record, list, optional } kind;
    // scalar: reads one scalar event into the target
    void (*fromScalar)(void* target, StreamScalar& value, DateForm form) = nullptr;
    // record: a field by key (-1 when unknown), its slot, the required fields, a fresh value
    int (*fieldIndex)(std::string_view key) = nullptr;
    StreamSlot (*field)(void* target, int index) = nullptr;
    std::uint64_t requiredMask = 0;
    std::string_view (*fieldName)(int index) = nullptr;
    // list: a new element at the end; record and list: start over from an empty value
    StreamSlot (*append)(void* target) = nullptr;
    void (*reset)(void* target) = nullptr;
    // optional: the value inside (made present)
    StreamSlot (*emplace)(void* target) = nullptr;
};

template <class T> const StreamOps& streamOps();

template <class T> void scalarFromStream(void* target, StreamScalar& v, DateForm form) {
    T& out = *static_cast<T*>(target);
    using Type = StreamScalar::Type;
    if constexpr (std::is_same_v<T, std::string>) {
        if (v.type != Type::string) fail("not a string");
        out = std::move(*v.string);
        return;
    } else if constexpr (std::is_same_v<T, Time>) {
        if (form == DateForm::iso8601 && v.type == Type::string) {
            auto t = parseISO8601(*v.string);
            if (!t) fail("badly formed date");
            out = *t;
            return;
        }
    }
    // Everything else through the tree rules, on a one-value tree (no allocation for
    // numbers and booleans).
    Json j;
    switch (v.type) {
    case Type::null:
        fail("missing");
    case Type::boolean:
        j = v.boolean;
        break;
    case Type::integer:
        j = v.integer;
        break;
    case Type::unsignedInteger:
        j = v.unsignedInteger;
        break;
    case Type::floating:
        j = v.floating;
        break;
    case Type::string:
        j = std::move(*v.string);
        break;
    }
    out = decodeValue<T>(j, form);
}

template <Record T, size_t... I> constexpr auto recordFieldSlots(std::index_sequence<I...>) {
    using Slot = StreamSlot (*)(void*);
    return std::array<Slot, sizeof...(I)>{+[](void* target) -> StreamSlot {
        constexpr auto f = std::get<I>(T::fields());
        auto& member = static_cast<T*>(target)->*(f.member);
        return {&member, &streamOps<std::decay_t<decltype(member)>>()};
    }...};
}

template <Record T> constexpr std::uint64_t recordRequiredMask() {
    std::uint64_t mask = 0;
    int index = 0;
    std::apply(
        [&](auto... f) {
            auto note = [&](auto fieldDesc) {
                using V = std::decay_t<decltype(std::declval<T&>().*(fieldDesc.member))>;
                if (!IsOptional<V>::value) mask |= std::uint64_t(1) << index;
                ++index;
            };
            (note(f), ...);
        },
        T::fields());
    return mask;
}

template <class T> StreamOps makeStreamOps() {
    StreamOps ops{};
    if constexpr (IsOptional<T>::value) {
        ops.kind = StreamOps::Kind::optional;
        ops.reset = [](void* t) { static_cast<T*>(t)->reset(); };
        ops.emplace = [](void* t) -> StreamSlot {
            auto& o = *static_cast<T*>(t);
            o.emplace();
            return {&*o, &streamOps<typename T::value_type>()};
        };
    } else if constexpr (IsVector<T>::value) {
        ops.kind = StreamOps::Kind::list;
        ops.reset = [](void* t) { static_cast<T*>(t)->clear(); };
        ops.append = [](void* t) -> StreamSlot {
            auto& v = *static_cast<T*>(t);
            v.emplace_back();
            return {&v.back(), &streamOps<typename T::value_type>()};
        };
    } else if constexpr (Record<T>) {
        constexpr size_t count = std::tuple_size_v<decltype(T::fields())>;
        static_assert(count <= 64, "a record with more than 64 fields");
        ops.kind = StreamOps::Kind::record;
        ops.reset = [](void* t) { *static_cast<T*>(t) = T{}; };
        ops.fieldIndex = [](std::string_view key) {
            int index = 0, found = -1;
            std::apply(
                [&](auto... f) {
                    auto match = [&](auto fieldDesc) {
                        if (found < 0 && fieldDesc.name == key) found = index;
                        ++index;
                    };
                    (match(f), ...);
                },
                T::fields());
            return found;
        };
        ops.field = [](void* t, int index) {
            // Not named "slots": Qt makes that word a macro in every file that includes it.
            static constexpr auto fieldAt = recordFieldSlots<T>(std::make_index_sequence<count>());
            return fieldAt[static_cast<size_t>(index)](t);
        };
        ops.fieldName = [](int index) {
            std::string_view name;
            int i = 0;
            std::apply([&](auto... f) { ((i++ == index ? (void)(name = f.name) : (void)0), ...); },
                       T::fields());
            return name;
        };
        ops.requiredMask = recordRequiredMask<T>();
    } else {
        ops.kind = StreamOps::Kind::scalar;
        ops.fromScalar = &scalarFromStream<T>;
    }
    return ops;
}

template <class T> const StreamOps& streamOps() {
    static const StreamOps ops = makeStreamOps<T>();
    return ops;
}

// The parser's event handler: a stack of the records and lists being filled.
class StreamDecoder {
public:
    StreamDecoder(StreamSlot root, DateForm form) : root_(root), form_(form) {}

    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return scalar({StreamScalar::Type::null}); }
    bool boolean(bool v) {
        StreamScalar s{StreamScalar::Type::boolean};
        s.boolean = v;
        return scalar(s);
    }
    bool number_integer(Json::number_integer_t v) {
        StreamScalar s{StreamScalar::Type::integer};
        s.integer = v;
        return scalar(s);
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        StreamScalar s{StreamScalar::Type::unsignedInteger};
        s.unsignedInteger = v;
        return scalar(s);
    }
    bool number_float(Json::number_float_t v, const string_t&) {
        StreamScalar s{StreamScalar::Type::floating};
        s.floating = v;
        return scalar(s);
    }
    bool string(string_t& v) {
        StreamScalar s{StreamScalar::Type::string};
        s.string = &v;
        return scalar(s);
    }
    bool binary(binary_t&) { return failed("not JSON"); }

    bool start_object(std::size_t) {
        if (skipping_) return ++skipDepth_, true;
        return guarded([&] {
            StreamSlot slot = nextSlot(false);
            if (!slot.ops) return;
            if (slot.ops->kind != StreamOps::Kind::record) fail(notA(slot.ops));
            slot.ops->reset(slot.target);
            frames_.push_back({slot, 0, -1});
        });
    }
    bool key(string_t& name) {
        if (skipping_) return true;
        return guarded([&] {
            Frame& frame = frames_.back();
            frame.field = frame.slot.ops->fieldIndex(name);
            if (frame.field < 0) {
                skipping_ = true; // an unknown key: its value is passed over
                skipDepth_ = 0;
            } else {
                frame.seen |= std::uint64_t(1) << frame.field;
            }
        });
    }
    bool end_object() {
        if (skipping_) return endSkipped();
        return guarded([&] {
            Frame& frame = frames_.back();
            std::uint64_t missing = frame.slot.ops->requiredMask & ~frame.seen;
            if (missing) {
                frame.field = -1;
                int index = 0;
                while (!(missing & (std::uint64_t(1) << index)))
                    ++index;
                fail(std::string(frame.slot.ops->fieldName(index)) + ": missing");
            }
            frames_.pop_back();
        });
    }
    bool start_array(std::size_t) {
        if (skipping_) return ++skipDepth_, true;
        return guarded([&] {
            StreamSlot slot = nextSlot(false);
            if (!slot.ops) return;
            if (slot.ops->kind != StreamOps::Kind::list) fail(notA(slot.ops));
            slot.ops->reset(slot.target);
            frames_.push_back({slot, 0, -1});
        });
    }
    bool end_array() {
        if (skipping_) return endSkipped();
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        if (error_.empty()) error_ = "not JSON";
        return false;
    }

    const std::string& error() const { return error_; }

private:
    struct Frame {
        StreamSlot slot;
        std::uint64_t seen; // fields given, for a record
        int field;          // the field whose value comes next, for a record
    };

    static const char* notA(const StreamOps* ops) {
        switch (ops->kind) {
        case StreamOps::Kind::record:
            return "not an object";
        case StreamOps::Kind::list:
            return "not an array";
        default:
            return "not a value of its type";
        }
    }

    // The slot the next value fills, with optionals opened (or closed for a null, which then
    // needs no further reading: the returned slot has no ops).
    StreamSlot nextSlot(bool isNull) {
        StreamSlot slot;
        if (frames_.empty()) {
            if (rootTaken_) fail("more than one value");
            rootTaken_ = true;
            slot = root_;
        } else {
            Frame& frame = frames_.back();
            if (frame.slot.ops->kind == StreamOps::Kind::list)
                slot = frame.slot.ops->append(frame.slot.target);
            else
                slot = frame.slot.ops->field(frame.slot.target, frame.field);
        }
        if (slot.ops->kind == StreamOps::Kind::optional) {
            if (isNull) {
                slot.ops->reset(slot.target);
                return {};
            }
            slot = slot.ops->emplace(slot.target);
        }
        return slot;
    }

    bool scalar(StreamScalar value) {
        if (skipping_) {
            if (skipDepth_ == 0) skipping_ = false;
            return true;
        }
        return guarded([&] {
            StreamSlot slot = nextSlot(value.type == StreamScalar::Type::null);
            if (!slot.ops) return;
            if (slot.ops->kind != StreamOps::Kind::scalar) {
                if (value.type == StreamScalar::Type::null) fail("missing");
                fail(notA(slot.ops));
            }
            slot.ops->fromScalar(slot.target, value, form_);
        });
    }

    bool endSkipped() {
        if (--skipDepth_ == 0) skipping_ = false;
        return true;
    }

    template <class F> bool guarded(F&& step) {
        try {
            step();
            return true;
        } catch (const DecodeError& e) {
            return failed(e.what());
        }
    }

    bool failed(std::string what) {
        if (!frames_.empty() && frames_.back().slot.ops->kind == StreamOps::Kind::record &&
            frames_.back().field >= 0)
            what =
                std::string(frames_.back().slot.ops->fieldName(frames_.back().field)) + ": " + what;
        error_ = std::move(what);
        return false;
    }

    StreamSlot root_;
    DateForm form_;
    std::vector<Frame> frames_;
    bool rootTaken_ = false;
    bool skipping_ = false;
    int skipDepth_ = 0;
    std::string error_;
};

} // namespace detail

// Parses and decodes a whole document; absent on any failure. When `error` is given it
// receives a short description of the first failure.
template <class T>
std::optional<T> decodeJson(std::string_view text, DateForm form = DateForm::iso8601,
                            std::string* error = nullptr) {
    T out{};
    detail::StreamDecoder decoder({&out, &detail::streamOps<T>()}, form);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &decoder);
    } catch (const Json::exception&) {
        ok = false;
    }
    if (!ok) {
        if (error) *error = decoder.error().empty() ? "not JSON" : decoder.error();
        return std::nullopt;
    }
    return out;
}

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

#define VELLICOR_JSON_CODEC(T)                                                                     \
    extern template std::optional<std::string> encodeJson<T>(const T&, DateForm, int);             \
    extern template std::optional<T> decodeJson<T>(std::string_view, DateForm, std::string*);      \
    extern template OrderedJson encodeValue<T>(const T&, DateForm);                                \
    extern template T decodeValue<T>(const Json&, DateForm);
VELLICOR_JSON_CODEC(SharedSnapshot)
VELLICOR_JSON_CODEC(Snapshot)
VELLICOR_JSON_CODEC(MetricPoint)
VELLICOR_JSON_CODEC(std::vector<MetricPoint>)
VELLICOR_JSON_CODEC(AppUsage)
VELLICOR_JSON_CODEC(std::vector<AppUsage>)
VELLICOR_JSON_CODEC(ProcessUsage)
VELLICOR_JSON_CODEC(ListeningPort)
VELLICOR_JSON_CODEC(AgentSession)
#undef VELLICOR_JSON_CODEC

} // namespace vellicor
