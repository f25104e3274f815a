#pragma once

// The pretty JSON form of tavry's "--json" output: one member per line, two blanks of indent
// per level, " : " between key and value, keys in ascending order (digit runs compared as
// numbers, letters without regard to case), dates in ISO 8601, absent optionals left out.
// Written straight from the records' field lists with the model's JSON rules; no document
// tree is built on the way, and tavry hands the text out a buffer at a time (TextSink).

#include "cli/TextSink.h"
#include "model/Record.h"
#include "model/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vellicor {

// Key order of the pretty form: "load1" < "load5" < "load15", "bundleID" < "bundlePath".
// Usable at compile time, where each record's member order is worked out.
constexpr bool jsonKeyLess(std::string_view a, std::string_view b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // -1, 0 or 1 for two runs of digits compared as numbers of any length.
    auto compareDigitRuns = [](std::string_view x, std::string_view y) {
        auto strip = [](std::string_view run) {
            size_t i = 0;
            while (i + 1 < run.size() && run[i] == '0')
                ++i;
            return run.substr(i);
        };
        x = strip(x);
        y = strip(y);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd]))
                ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd]))
                ++jEnd;
            if (int c = compareDigitRuns(a.substr(i, iEnd - i), b.substr(j, jEnd - j)); c != 0)
                return c < 0;
            i = iEnd;
            j = jEnd;
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size(); // the shorter one first
    return a < b; // equal but for case or leading zeros: a fixed order all the same
}

namespace detail {

// A JSON string literal of the text (quotes and escapes; bytes that are not UTF-8 become
// U+FFFD).
void appendJsonString(TextSink& out, std::string_view text);

// The shortest text that reads back as the same number: 12, 0.1, 1e+20. Only for a finite
// number (see isFinite below).
void appendJsonNumber(TextSink& out, double value);
void appendJsonNumber(TextSink& out, std::int64_t value);
void appendJsonNumber(TextSink& out, std::uint64_t value);

// A date as a JSON string: "2026-12-17T10:01:36Z".
void appendJsonDate(TextSink& out, Time value);

// A line end, and the indent of the level, after a comma when `comma`: the punctuation between
// two members written in one piece.
inline void appendLineStart(TextSink& out, int level, bool comma) {
    static constexpr char blanks[] =
        "                                                                ";
    constexpr size_t most = sizeof blanks - 1;
    const size_t count = static_cast<size_t>(level) * 2;
    char* at = out.room(2 + most);
    at[0] = ',';
    at[comma] = '\n';
    at += 1 + comma;
    // All the blanks copied at once, whatever the level: a copy of a fixed size is a few moves,
    // one of a varying size a call. Only the level's part is kept.
    std::memcpy(at, blanks, most);
    if (count <= most) [[likely]] {
        out.wrote(at + count);
        return;
    }
    out.wrote(at + most);
    for (size_t rest = count - most; rest > 0;) {
        const size_t step = std::min(rest, most);
        out.append(blanks, step);
        rest -= step;
    }
}

// Whether a field name is written as it stands between quotes: letters, digits and
// underscores need no escape and are UTF-8.
constexpr bool isPlainKey(std::string_view name) {
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

template <class T> void appendPretty(TextSink& out, const T& value, int level);

// A record's field list, made once: called where it is used, each member built the whole list
// anew.
template <Record T> inline constexpr auto fieldList = T::fields();

// The indexes of a record's fields in the pretty form's key order, worked out by the compiler.
template <Record T>
inline constexpr auto sortedFields = [] {
    constexpr size_t count = std::tuple_size_v<decltype(fieldList<T>)>;
    const auto names = std::apply(
        [](auto... f) { return std::array<std::string_view, count>{f.name...}; }, fieldList<T>);
    std::array<size_t, count> order{};
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return jsonKeyLess(names[a], names[b]); });
    return order;
}();

// A member's key as written, quotes and separator included: "name" : . The names are the
// records' own, checked here: written straight, not escaped.
template <Record T, size_t I> struct QuotedKey {
    static constexpr std::string_view name = std::get<I>(fieldList<T>).name;
    static_assert(isPlainKey(name), "a field name that would need escaping in JSON");
    static constexpr auto text = [] {
        std::array<char, name.size() + 5> chars{};
        chars[0] = '"';
        std::copy(name.begin(), name.end(), chars.begin() + 1);
        constexpr std::string_view separator = "\" : ";
        std::copy(separator.begin(), separator.end(), chars.begin() + 1 + name.size());
        return chars;
    }();
};

template <Record T, size_t... K>
void appendPrettyRecord(TextSink& out, const T& record, int level, std::index_sequence<K...>) {
    bool first = true;
    auto member = [&]<size_t I>(std::integral_constant<size_t, I>) {
        const auto& v = record.*(std::get<I>(fieldList<T>).member);
        using V = std::decay_t<decltype(v)>;
        if constexpr (IsOptional<V>::value) {
            if (!v) return;
        }
        appendLineStart(out, level + 1, !first);
        first = false;
        out.append(QuotedKey<T, I>::text.data(), QuotedKey<T, I>::text.size());
        if constexpr (IsOptional<V>::value)
            appendPretty(out, *v, level + 1);
        else
            appendPretty(out, v, level + 1);
    };
    out.put('{');
    (member(std::integral_constant<size_t, sortedFields<T>[K]>()), ...);
    if (first) out.put('\n');
    appendLineStart(out, level, false);
    out.put('}');
}

template <class T> void appendPretty(TextSink& out, const T& value, int level) {
    if constexpr (std::is_same_v<T, bool>) {
        out.append(value ? std::string_view("true") : std::string_view("false"));
    } else if constexpr (std::is_floating_point_v<T>) {
        appendJsonNumber(out, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        appendJsonNumber(out, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_integral_v<T>) {
        appendJsonNumber(out, static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        appendJsonString(out, value);
    } else if constexpr (std::is_same_v<T, Time>) {
        appendJsonDate(out, value);
    } else if constexpr (IsVector<T>::value) {
        out.put('[');
        for (size_t i = 0; i < value.size(); ++i) {
            appendLineStart(out, level + 1, i > 0);
            appendPretty(out, value[i], level + 1);
        }
        if (value.empty()) out.put('\n');
        appendLineStart(out, level, false);
        out.put(']');
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        constexpr size_t count = std::tuple_size_v<decltype(T::fields())>;
        appendPrettyRecord(out, value, level, std::make_index_sequence<count>());
    }
}

// Whether every float in the value is finite, as JSON requires: checked before the first
// byte is written, so that a value that cannot be written leaves no half a text behind.
template <class T> bool isFinite(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::isfinite(value);
    } else if constexpr (IsOptional<T>::value) {
        return !value || isFinite(*value);
    } else if constexpr (IsVector<T>::value) {
        for (const auto& item : value)
            if (!isFinite(item)) return false;
        return true;
    } else if constexpr (Record<T>) {
        return std::apply([&](auto... f) { return (isFinite(value.*(f.member)) && ...); },
                          fieldList<T>);
    } else {
        return true;
    }
}

} // namespace detail

// The pretty text of a record or list of records; absent when a number is not finite.
template <class T> std::optional<std::string> prettyJson(const T& value) {
    if (!detail::isFinite(value)) return std::nullopt;
    std::string text;
    auto out = TextSink::into(text);
    detail::appendPretty(out, value, 0);
    out.flush();
    return text;
}

// The pretty text and a line end written to the stream, a buffer at a time: the same bytes as
// prettyJson's with "\n", without holding the whole text. Writes nothing, and returns false,
// when a number is not finite.
template <class T> bool printPrettyJson(const T& value, std::FILE* stream) {
    if (!detail::isFinite(value)) return false;
    auto out = TextSink::into(stream);
    detail::appendPretty(out, value, 0);
    out.put('\n');
    out.flush();
    return true;
}

} // namespace vellicor
