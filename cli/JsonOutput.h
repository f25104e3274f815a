#pragma once

// The pretty JSON form of tavry's "--json" output: one member per line, two blanks of indent
// per level, " : " between key and value, keys in ascending order (digit runs compared as
// numbers, letters without regard to case), dates in ISO 8601, absent optionals left out.
// Written straight from the records' field lists with the model's JSON rules; no document
// tree is built on the way.

#include "cli/TextSink.h"
#include "model/Record.h"
#include "model/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Key order of the pretty form: "load1" < "load5" < "load15", "bundleID" < "bundlePath".
bool jsonKeyLess(std::string_view a, std::string_view b);

namespace detail {

// A JSON string literal of the text (quotes and escapes; bytes that are not UTF-8 become
// U+FFFD).
void appendJsonString(TextSink& out, std::string_view text);

// The shortest text that reads back as the same number: 12, 0.1, 1e+20. Only for a finite
// number (see isFinite below).
void appendJsonNumber(TextSink& out, double value);
void appendJsonNumber(TextSink& out, std::int64_t value);
void appendJsonNumber(TextSink& out, std::uint64_t value);

inline void appendIndent(TextSink& out, int level) {
    // Appended from a run of blanks: filling them in one by one cost more than all the rest
    // of a member's punctuation.
    static constexpr std::string_view blanks = "                                ";
    for (auto count = static_cast<size_t>(level) * 2; count > 0;) {
        const size_t step = std::min(count, blanks.size());
        out.append(blanks.data(), step);
        count -= step;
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

template <Record T, size_t... I>
std::array<size_t, sizeof...(I)> sortedFieldOrder(std::index_sequence<I...>) {
    constexpr auto fields = T::fields();
    std::array<std::string_view, sizeof...(I)> names = {std::get<I>(fields).name...};
    std::array<size_t, sizeof...(I)> order = {I...};
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return jsonKeyLess(names[a], names[b]); });
    return order;
}

template <class T> void appendPretty(TextSink& out, const T& value, int level);

// A record's field list, made once: called where it is used, each member built the whole list
// anew.
template <Record T> inline constexpr auto fieldList = T::fields();

template <Record T, size_t... I>
void appendPrettyRecord(TextSink& out, const T& record, int level, std::index_sequence<I...>) {
    static_assert((isPlainKey(std::get<I>(T::fields()).name) && ...),
                  "a field name that would need escaping in JSON");
    static const auto order = sortedFieldOrder<T>(std::index_sequence<I...>());
    bool first = true;
    auto member = [&](auto fieldDesc) {
        const auto& v = record.*(fieldDesc.member);
        using V = std::decay_t<decltype(v)>;
        if constexpr (IsOptional<V>::value) {
            if (!v) return;
        }
        if (!first) out.put(',');
        out.put('\n');
        first = false;
        appendIndent(out, level + 1);
        // The names are the records' own, checked below: written straight, not escaped.
        out.put('"');
        out.append(fieldDesc.name);
        out.append("\" : ", 4);
        if constexpr (IsOptional<V>::value)
            appendPretty(out, *v, level + 1);
        else
            appendPretty(out, v, level + 1);
    };
    using Writer = void (*)(decltype(member)&);
    static constexpr std::array<Writer, sizeof...(I)> writers = {
        +[](decltype(member)& m) { m(std::get<I>(fieldList<T>)); }...};
    out.put('{');
    for (size_t index : order)
        writers[index](member);
    out.append(first ? "\n\n" : "\n", first ? 2 : 1);
    appendIndent(out, level);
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
        appendJsonString(out, formatISO8601(value));
    } else if constexpr (IsVector<T>::value) {
        out.append("[\n", 2);
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out.append(",\n", 2);
            appendIndent(out, level + 1);
            appendPretty(out, value[i], level + 1);
        }
        out.put('\n');
        appendIndent(out, level);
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
