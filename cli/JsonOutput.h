#pragma once

// The pretty JSON form of tavry's "--json" output: one member per line, two blanks of indent
// per level, " : " between key and value, keys in ascending order (digit runs compared as
// numbers, letters without regard to case), dates in ISO 8601, absent optionals left out.
// Written straight from the records' field lists with the model's JSON rules; no document
// tree is built on the way.

#include "model/JsonCodec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Key order of the pretty form: "load1" < "load5" < "load15", "bundleID" < "bundlePath".
bool jsonKeyLess(std::string_view a, std::string_view b);

// A JSON string literal of the text (quotes and escapes; bytes that are not UTF-8 become
// U+FFFD).
void appendJsonString(std::string& out, std::string_view text);

// The shortest text that reads back as the same number: 12, 0.1, 1e+20. Throws EncodeError
// for a number that is not finite.
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(std::string& out, std::int64_t value);
void appendJsonNumber(std::string& out, std::uint64_t value);

namespace detail {

inline void appendIndent(std::string& out, int level) {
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

template <class T> void appendPretty(std::string& out, const T& value, int level);

// A record's field list, made once: called where it is used, each member built the whole list
// anew.
template <Record T> inline constexpr auto fieldList = T::fields();

template <Record T, size_t... I>
void appendPrettyRecord(std::string& out, const T& record, int level, std::index_sequence<I...>) {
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
        if (!first) out += ',';
        out += '\n';
        first = false;
        appendIndent(out, level + 1);
        // The names are the records' own, checked below: written straight, not escaped.
        out += '"';
        out += fieldDesc.name;
        out.append("\" : ", 4);
        if constexpr (IsOptional<V>::value)
            appendPretty(out, *v, level + 1);
        else
            appendPretty(out, v, level + 1);
    };
    using Writer = void (*)(decltype(member)&);
    static constexpr std::array<Writer, sizeof...(I)> writers = {
        +[](decltype(member)& m) { m(std::get<I>(fieldList<T>)); }...};
    out += "{";
    for (size_t index : order)
        writers[index](member);
    out += first ? "\n\n" : "\n";
    appendIndent(out, level);
    out += "}";
}

template <class T> void appendPretty(std::string& out, const T& value, int level) {
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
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
        out += "[\n";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ",\n";
            appendIndent(out, level + 1);
            appendPretty(out, value[i], level + 1);
        }
        out += "\n";
        appendIndent(out, level);
        out += "]";
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        constexpr size_t count = std::tuple_size_v<decltype(T::fields())>;
        appendPrettyRecord(out, value, level, std::make_index_sequence<count>());
    }
}

} // namespace detail

// The pretty text of a record or list of records; absent when a number is not finite.
template <class T> std::optional<std::string> prettyJson(const T& value) {
    // Room for a whole snapshot's text at once (some 150 KB for 300 processes): grown from
    // nothing, it was copied over thirty times on the way. Pages never written cost nothing.
    std::string out;
    out.reserve(std::size_t(1) << 18);
    try {
        detail::appendPretty(out, value, 0);
    } catch (const EncodeError&) {
        return std::nullopt;
    }
    return out;
}

} // namespace vellicor
