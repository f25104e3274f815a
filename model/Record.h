#pragma once

// Plain records describe their fields once, in declaration order, through a static fields()
// list. JSON encoding, decoding and equality are written once over that list (JsonCodec.h),
// so a record never gets a hand-written codec that could drift from its definition.

#include "model/SharedString.h"
#include "model/Text.h"
#include "model/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace vellicor {

template <class C, class M> struct Field {
    std::string_view name;
    M C::*member;
};

template <class C, class M> constexpr Field<C, M> field(std::string_view name, M C::*member) {
    return {name, member};
}

template <class T>
concept Record = requires {
    T::fields();
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

// Equality of one field value: floats numerically (NaN equals nothing), text by canonical
// equivalence, times as points in time, optionals and lists element by element.
template <class T> bool valueEquals(const T& a, const T& b);

template <Record T> bool recordEquals(const T& a, const T& b) {
    return std::apply([&](auto... f) { return (valueEquals(a.*(f.member), b.*(f.member)) && ...); },
                      T::fields());
}

template <class T> bool valueEquals(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::string>) {
        return textEquals(a, b);
    } else if constexpr (std::is_same_v<T, SharedString>) {
        return a.sharesWith(b) || textEquals(a.view(), b.view());
    } else if constexpr (IsOptional<T>::value) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || valueEquals(*a, *b);
    } else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!valueEquals(a[i], b[i])) return false;
        return true;
    } else if constexpr (Record<T>) {
        return recordEquals(a, b);
    } else {
        return a == b; // numbers, bools, times
    }
}

} // namespace vellicor
