#pragma once

// The history files' fast reading (AppBucketDecoder, MetricDayDecoder): a record read straight
// off the text by RapidJSON's event parser (its SAX Reader), each event put into its field as
// it comes, driven by the record's field list as the records' general JSON rules
// (model/JsonDecoder.h) are, so the files' form is described once and no tree is built. It
// takes only the form the app writes (every key known, once each, dates in seconds since 1970)
// and gives up on anything else, which the general rules then take or refuse; where it reads a
// value, it reads what those rules read. Numbers come as their text and are read with
// std::from_chars, correctly rounded, as the general rules read them.

#include "model/JsonDecoder.h"
#include "model/Record.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace vellicor {

// Reads records of the history files. `Names` gives the SharedString for a text
// (operator()(std::string_view)): the reader of a day file shares the apps' ids and names
// between its buckets that way. One reader serves many texts, keeping the parser's stack.
template <class Names> class RecordReader {
public:
    explicit RecordReader(Names& names) : names_(names) {}

    // Reads `text` into `out`. False when the text is not in the form the app writes (`out`
    // is then partly written).
    template <class T> bool read(std::string_view text, T& out) {
        // The text is parsed in a copy, where the parser ends and unescapes strings in place
        // and hands numbers over as their text there, neither copied again: a third of the
        // time of a parse that copies each. The text itself stays as it is for the general
        // rules when this reading gives up. The copy ends in a zero byte, and the parser's
        // SSE2 scans load aligned 16-byte blocks, the last of which may reach 15 bytes past it.
        copy_.assign(text);
        copy_.append(1 + 16, '\0');
        constexpr unsigned flags =
            rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
        depth_ = 1;
        frames_[0] = Frame{&out, &putRoot<T>, nullptr, nullptr, 0, 0, 0};
        rapidjson::InsituStringStream stream(copy_.data());
        // The parser takes a zero byte for the end: one inside the text is no JSON.
        return !reader_.Parse<flags>(stream, *this).IsError() && depth_ == 1 &&
               stream.Tell() == text.size();
    }

    // ---- the parser's events
    bool Null() { return value({Kind::null}); }
    bool Bool(bool b) { return value({Kind::boolean, {}, b}); }
    // Numbers come as text alone.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return value({Kind::number, {text, length}});
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        if (!isText(text, length)) return false;
        return value({Kind::string, {text, length}});
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        Frame& frame = frames_[depth_ - 1];
        return frame.key && frame.key(frame, {text, length});
    }
    bool StartObject() { return value({Kind::object}); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return value({Kind::array}); }
    bool EndArray(rapidjson::SizeType) { return end(); }

private:
    enum class Kind : std::uint8_t { null, boolean, number, string, object, array };
    struct Value {
        Kind kind;
        std::string_view text{}; // a number's or string's
        bool b = false;
    };

    // An array or object being read, and where its values go.
    struct Frame {
        void* target;
        bool (*put)(RecordReader&, Frame&, const Value&); // one of its values
        bool (*key)(Frame&, std::string_view);            // an object's key
        bool (*end)(Frame&);                              // its end
        std::uint64_t seen;                               // an object's fields given
        std::uint32_t field;                              // the field of the key just given
        std::uint32_t next;                               // the field after that one
    };

    bool value(const Value& v) {
        Frame& frame = frames_[depth_ - 1];
        return frame.put(*this, frame, v);
    }
    bool end() {
        Frame& frame = frames_[depth_ - 1];
        --depth_;
        return !frame.end || frame.end(frame);
    }
    bool open(const Frame& frame) {
        if (depth_ == frames_.size()) return false;
        frames_[depth_++] = frame;
        return true;
    }

    // Whether a string's bytes, unescaped, are text as the general rules take it: a text
    // beyond ASCII must be UTF-8 without a lone UTF-16 surrogate (which the parser lets
    // through from an escape as the bytes ED A0..BF xx).
    bool isText(const char* text, std::size_t length) {
        // Eight bytes a step: the ids and names of a month are some 50 MB.
        std::uint64_t high = 0;
        std::size_t at = 0;
        for (; at + 8 <= length; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, sizeof word);
            high |= word;
        }
        for (; at < length; ++at)
            high |= static_cast<unsigned char>(text[at]);
        if ((high & 0x8080808080808080) == 0) return true;
        // The check of UTF-8 reads up to three bytes past a character's first.
        spare_.assign(text, length);
        spare_.append(3, '\0');
        if (!detail::isUtf8(spare_.data(), length)) return false;
        for (std::size_t i = 0; i + 1 < length; ++i)
            if (text[i] == '\xED' && static_cast<unsigned char>(text[i + 1]) >= 0xA0) return false;
        return true;
    }

    // A number's text as a double, as the general rules read it: a whole number is a 64-bit
    // integer first ("-0" is 0, one beyond 64 bits no number), any other is read correctly
    // rounded; one out of range is left to the general rules.
    static bool readDouble(std::string_view text, double& out) {
        const char* const first = text.data();
        const char* const last = first + text.size();
        if (text.find_first_of(".eE") == std::string_view::npos) {
            if (*first == '-') {
                std::int64_t i = 0;
                const auto read = std::from_chars(first, last, i);
                if (read.ec != std::errc() || read.ptr != last) return false;
                out = static_cast<double>(i);
            } else {
                std::uint64_t u = 0;
                const auto read = std::from_chars(first, last, u);
                if (read.ec != std::errc() || read.ptr != last) return false;
                out = static_cast<double>(u);
            }
            return true;
        }
        const auto read = std::from_chars(first, last, out);
        return read.ec == std::errc() && read.ptr == last;
    }

    // A number's text as an integer of type I; one written with a fraction or exponent, or
    // out of I's range, is left to the general rules.
    template <class I> static bool readInteger(std::string_view text, I& out) {
        const char* const last = text.data() + text.size();
        const auto read = std::from_chars(text.data(), last, out);
        return read.ec == std::errc() && read.ptr == last;
    }

    template <class T> static bool put(RecordReader& reader, T& out, const Value& v) {
        if constexpr (IsOptional<T>::value) {
            // Null and a missing key are both absent.
            if (v.kind == Kind::null) {
                out.reset();
                return true;
            }
            return put(reader, out.emplace(), v);
        } else if constexpr (std::is_same_v<T, bool>) {
            out = v.b;
            return v.kind == Kind::boolean;
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (v.kind != Kind::number || !readDouble(v.text, d)) return false;
            out = static_cast<T>(d);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return v.kind == Kind::number && readInteger(v.text, out);
        } else if constexpr (std::is_same_v<T, SharedString>) {
            if (v.kind != Kind::string) return false;
            out = reader.names_(v.text);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (v.kind != Kind::string) return false;
            out.assign(v.text);
            return true;
        } else if constexpr (std::is_same_v<T, Time>) {
            double seconds = 0;
            if (v.kind != Kind::number || !readDouble(v.text, seconds)) return false;
            out = timeFromSecondsSince1970(seconds);
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (v.kind != Kind::array) return false;
            // Cleared, not made anew: the room of a list read before is kept.
            out.clear();
            return reader.open(Frame{&out, &putElement<T>, nullptr, nullptr, 0, 0, 0});
        } else {
            static_assert(Record<T>, "no JSON form for this type");
            if (v.kind != Kind::object) return false;
            return reader.open(
                Frame{&out, &FieldsOf<T>::put, &FieldsOf<T>::key, &FieldsOf<T>::end, 0, 0, 0});
        }
    }

    template <class T> static bool putRoot(RecordReader& reader, Frame& frame, const Value& v) {
        return put(reader, *static_cast<T*>(frame.target), v);
    }

    template <class List>
    static bool putElement(RecordReader& reader, Frame& frame, const Value& v) {
        return put(reader, static_cast<List*>(frame.target)->emplace_back(), v);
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
            ((count == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1) & ~optional);

        // The field a key names, or `count`; the app writes the keys in field order, so the
        // one after the last is tried first.
        static std::size_t indexOf(std::string_view key, std::size_t next) {
            if (next < count && names[next] == key) return next;
            for (std::size_t i = 0; i < count; ++i)
                if (names[i] == key) return i;
            return count;
        }

        // A key unknown or given twice is not the app's form.
        static bool key(Frame& frame, std::string_view name) {
            const std::size_t index = indexOf(name, frame.next);
            if (index == count || (frame.seen >> index & 1)) return false;
            frame.seen |= std::uint64_t(1) << index;
            frame.field = static_cast<std::uint32_t>(index);
            frame.next = static_cast<std::uint32_t>(index + 1);
            return true;
        }

        template <std::size_t I>
        static bool putField(RecordReader& reader, T& out, const Value& v) {
            return RecordReader::put(reader, out.*(std::get<I>(list).member), v);
        }

        using Putter = bool (*)(RecordReader&, T&, const Value&);
        static constexpr auto putters = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Putter, count>{&putField<I>...};
        }
        (std::make_index_sequence<count>{});

        static bool put(RecordReader& reader, Frame& frame, const Value& v) {
            return putters[frame.field](reader, *static_cast<T*>(frame.target), v);
        }

        static bool end(Frame& frame) {
            if ((frame.seen & required) != required) return false;
            resetAbsent(*static_cast<T*>(frame.target), ~frame.seen & optional);
            return true;
        }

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

    Names& names_;
    rapidjson::Reader reader_;
    // The records nest a few levels deep; a text nested deeper is not their form.
    std::array<Frame, 16> frames_{};
    std::size_t depth_ = 0;
    std::string copy_;  // the text being parsed
    std::string spare_; // a string beyond ASCII, copied for the check of its UTF-8
};

} // namespace vellicor
